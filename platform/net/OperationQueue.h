#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform {

namespace detail {
struct OperationQueueCore;
}

// Runs tasks on background threads, at most width() at once, starting them in the order they were
// added. While suspended, queued tasks wait and running ones go on; resuming starts them again.
// Threads are made as work needs them, up to the width.
//
// Threads: every member may be called from any thread. Tasks must not throw (a throw is logged).
//
// The destructor resumes the queue, lets every task already added run to its end, then joins the
// threads: it never drops work. A task therefore must not wait for the thread that destroys its
// queue. (Destroyed from inside one of its own tasks, the queue lets that thread finish on its own.)
class OperationQueue {
public:
    using Task = std::function<void()>;

    explicit OperationQueue(std::size_t width, std::string name = "operation queue");
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    std::size_t width() const;

    void add(Task task);

    void setSuspended(bool suspended);
    bool isSuspended() const;

    // Tasks added and not yet started; tasks running now.
    std::size_t queuedCount() const;
    std::size_t runningCount() const;

private:
    std::shared_ptr<detail::OperationQueueCore> core_;
};

}  // namespace platform
