#include "platform/net/OperationQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"

namespace platform {

namespace detail {

// Shared by the queue and its threads, so that a thread left to finish on its own (see the
// destructor) still has it.
struct OperationQueueCore {
    std::size_t width = 1;
    std::string name;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<OperationQueue::Task> tasks;
    std::vector<std::thread> threads;
    std::size_t running = 0;
    bool suspended = false;
    bool stopping = false;
};

}  // namespace detail

using detail::OperationQueueCore;

namespace {

void work(const std::shared_ptr<OperationQueueCore>& core) {
    std::unique_lock lock(core->mutex);
    while (true) {
        core->wake.wait(lock, [&] { return (!core->suspended && !core->tasks.empty()) || core->stopping; });
        if (core->tasks.empty()) {
            return;  // stopping, and nothing is left to run
        }
        OperationQueue::Task task = std::move(core->tasks.front());
        core->tasks.pop_front();
        ++core->running;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            Log::error(core->name + ": a task threw: " + error.what());
        } catch (...) {
            Log::error(core->name + ": a task threw something that is not a std::exception");
        }
        task = nullptr;  // its captured state goes before the lock is taken again
        lock.lock();
        --core->running;
    }
}

}  // namespace

OperationQueue::OperationQueue(std::size_t width, std::string name)
    : core_(std::make_shared<OperationQueueCore>()) {
    core_->width = std::max<std::size_t>(width, 1);
    core_->name = std::move(name);
}

OperationQueue::~OperationQueue() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
        core_->suspended = false;
        threads.swap(core_->threads);
    }
    core_->wake.notify_all();
    for (std::thread& thread : threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();  // a task of this queue dropped the last reference to it
        } else {
            thread.join();
        }
    }
}

std::size_t OperationQueue::width() const {
    return core_->width;
}

void OperationQueue::add(Task task) {
    if (!task) {
        Log::error(core_->name + ": refused an empty task");
        return;
    }
    {
        std::lock_guard lock(core_->mutex);
        core_->tasks.push_back(std::move(task));
        // While the destructor drains the queue only its own tasks can add, and their thread,
        // still alive, runs what they add.
        if (!core_->stopping && core_->threads.size() < core_->width &&
            core_->threads.size() - core_->running < core_->tasks.size()) {
            core_->threads.emplace_back([core = core_] { work(core); });  // no idle thread for it
        }
    }
    core_->wake.notify_one();
}

void OperationQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(core_->mutex);
        core_->suspended = suspended;
    }
    if (!suspended) {
        core_->wake.notify_all();
    }
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(core_->mutex);
    return core_->suspended;
}

std::size_t OperationQueue::queuedCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->tasks.size();
}

std::size_t OperationQueue::runningCount() const {
    std::lock_guard lock(core_->mutex);
    return core_->running;
}

}  // namespace platform
