#include "platform/foundation/SerialQueue.h"

#include <exception>
#include <utility>

#include "platform/foundation/Log.h"

namespace platform {

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)), worker_([this] { work(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SerialQueue::post(Task task) {
    if (!task) {
        Log::error(name_ + ": refused to post an empty task");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void SerialQueue::waitUntilIdle() {
    if (std::this_thread::get_id() == worker_.get_id()) {
        Log::error(name_ + ": waitUntilIdle called from its own worker; not waiting");
        return;
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void SerialQueue::work() {
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            return;  // stopping, and nothing left
        }
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        busy_ = true;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            Log::error(name_ + ": a task threw: " + error.what());
        } catch (...) {
            Log::error(name_ + ": a task threw something that is not a std::exception");
        }
        task = nullptr;  // its captured state goes before the queue counts as idle
        lock.lock();
        busy_ = false;
        if (tasks_.empty()) {
            idle_.notify_all();
        }
    }
}

}  // namespace platform
