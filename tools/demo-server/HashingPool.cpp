/*
 * Runs submitted work on a fixed set of threads and bounds how much may wait. take counts out
 * places under the mutex, and run queues the work and blocks on its future. The threads pop the
 * queue until the destructor sets stopping_.
 */
#include "tools/demo-server/HashingPool.h"

#include <algorithm>
#include <future>

namespace marlevo::demo {

HashingPool::Place::~Place() {
    if (pool_ != nullptr) {
        pool_->giveBack();
    }
}

// One place per thread plus the queue length, with at least one thread even when zero is asked
// for.
HashingPool::HashingPool(unsigned threads, std::size_t queue) : places_(std::max(1u, threads) + queue) {
    for (unsigned i = 0; i < std::max(1u, threads); ++i) {
        threads_.emplace_back([this] { serve(); });
    }
}

HashingPool::~HashingPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

std::optional<HashingPool::Place> HashingPool::take() {
    std::lock_guard lock(mutex_);
    if (taken_ >= places_) {
        return std::nullopt;
    }
    ++taken_;
    return Place(this);
}

void HashingPool::giveBack() {
    std::lock_guard lock(mutex_);
    --taken_;
}

// The place is given back as this returns (it goes with the argument).
void HashingPool::run(Place, const std::function<void()>& work) {
    // The packaged task carries any exception from work through the future, so done.get() rethrows
    // it in the caller.
    std::packaged_task<void()> task([&work] { work(); });
    std::future<void> done = task.get_future();
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back([&task] { task(); });
    }
    ready_.notify_one();
    done.get();
}

void HashingPool::serve() {
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // The queue is empty here only when stopping, so queued work still runs before a
            // thread exits.
            if (queue_.empty()) {
                return;
            }
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        next();
    }
}

}  // namespace marlevo::demo
