#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

namespace platform {

// The request queue of an HTTP client: starts jobs that run on the loop's own transfers, at most
// width() at once, in the order they were added. While suspended, queued jobs wait and running
// ones go on; resuming starts them again. A job is asynchronous: it gets a callback to call once
// when it has ended, which frees its place for the next one.
//
// Threads: the loop's thread only; no job has a thread of its own.
//
// Held by a shared_ptr: a running job's end callback keeps the queue alive, so jobs still waiting
// start when places free up even after its client is gone (the client resumes it as it goes).
class RequestQueue : public std::enable_shared_from_this<RequestQueue> {
public:
    using Ended = std::function<void()>;
    using Job = std::function<void(Ended ended)>;

    static std::shared_ptr<RequestQueue> create(std::size_t width);
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;

    std::size_t width() const { return width_; }

    // Starts the job now when a place is free and the queue is not suspended, else queues it.
    void add(Job job);

    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }

    // Jobs added and not yet started; jobs running now.
    std::size_t queuedCount() const { return queued_.size(); }
    std::size_t runningCount() const { return running_; }

private:
    explicit RequestQueue(std::size_t width);
    void startWaiting();

    std::size_t width_;
    std::deque<Job> queued_;
    std::size_t running_ = 0;
    bool suspended_ = false;
    bool starting_ = false;  // inside startWaiting: a job ending at once does not recurse
};

}  // namespace platform
