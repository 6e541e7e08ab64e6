#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

// One background worker thread that runs posted tasks one at a time, in the order they were
// posted. For file work that then posts its result back to the main run loop.
//
// The destructor lets the worker finish every task already queued, and any task those tasks
// queue in turn, then joins it; it never drops work. (A task that re-posts itself forever keeps
// the destructor waiting.) A task that throws is logged and the queue goes on.
class SerialQueue {
public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string name = "serial queue");
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Any thread, including the worker.
    void post(Task task);

    // Blocks until every queued task has run and the worker is idle. Not from the worker itself
    // (that would never return): there it logs an error and returns at once.
    void waitUntilIdle();

private:
    void work();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;  // the worker: work arrived or stop
    std::condition_variable idle_;  // waitUntilIdle: the queue ran dry
    std::deque<Task> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;  // last: started once the rest is ready
};

}  // namespace platform
