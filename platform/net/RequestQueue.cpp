/*
 * Runs asynchronous jobs on the loop's thread, at most width_ at once. add and setSuspended both
 * call startWaiting, which starts queued jobs while places are free; each job's end callback frees
 * a place and calls it again.
 */
#include "platform/net/RequestQueue.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Log.h"

namespace platform {

std::shared_ptr<RequestQueue> RequestQueue::create(std::size_t width) {
    // new, because make_shared cannot reach the private constructor.
    return std::shared_ptr<RequestQueue>(new RequestQueue(width));
}

RequestQueue::RequestQueue(std::size_t width) : width_(std::max<std::size_t>(width, 1)) {}

void RequestQueue::add(Job job) {
    if (!job) {
        Log::error("RequestQueue: refused an empty job");
        return;
    }
    queued_.push_back(std::move(job));
    startWaiting();
}

void RequestQueue::setSuspended(bool suspended) {
    suspended_ = suspended;
    startWaiting();
}

void RequestQueue::startWaiting() {
    if (starting_) {
        return;
    }
    starting_ = true;
    while (!suspended_ && running_ < width_ && !queued_.empty()) {
        Job job = std::move(queued_.front());
        queued_.pop_front();
        ++running_;
        // A job that calls ended at once, inside job(), finds starting_ set; the while loop here
        // then starts the next job.
        auto ended = [self = shared_from_this(), done = false]() mutable {
            if (done) {
                return;  // only the first call counts
            }
            done = true;
            --self->running_;
            self->startWaiting();
        };
        job(std::move(ended));
    }
    starting_ = false;
}

}  // namespace platform
