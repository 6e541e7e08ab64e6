/*
 * Runs posted tasks one at a time, in the order posted, on a single worker thread. The queue
 * object and its worker share a State through a shared_ptr, so a detached worker keeps it alive
 * after the queue is gone. One mutex guards the task list and the busy and stopping flags; wake
 * rouses the worker and idle rouses waitUntilIdle. After the destructor sets stopping, the worker
 * still runs every queued task before it returns.
 */
#include "platform/foundation/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>

#include "platform/foundation/Log.h"

namespace platform {

struct SerialQueue::State {
    explicit State(std::string queueName) : name(std::move(queueName)) {}

    const std::string name;
    std::mutex mutex;
    std::condition_variable wake;  // the worker: work arrived or stop
    std::condition_variable idle;  // waitUntilIdle: the queue ran dry
    std::deque<Task> tasks;
    // True while the worker runs a task outside the lock; the queue counts as idle only when tasks
    // is empty and busy is false.
    bool busy = false;
    bool stopping = false;
};

SerialQueue::SerialQueue(std::string name)
    : state_(std::make_shared<State>(std::move(name))), worker_([state = state_] { work(state); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    // A thread cannot join itself, so a queue destroyed by its own task detaches the worker, which
    // drains the queue through the shared State.
    if (std::this_thread::get_id() == worker_.get_id()) {
        Log::error(state_->name +
                   ": destroyed inside its own task; its worker ends once the queued tasks have run");
        worker_.detach();
        return;
    }
    worker_.join();
}

void SerialQueue::post(Task task) {
    if (!task) {
        Log::error(state_->name + ": refused to post an empty task");
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->wake.notify_all();
}

std::size_t SerialQueue::dropQueued() {
    std::deque<Task> dropped;
    {
        std::lock_guard lock(state_->mutex);
        // Swapping moves the tasks out so their destructors run after the lock is released.
        dropped.swap(state_->tasks);
        // While a task runs, the worker sends the idle signal itself when that task finishes.
        if (!state_->busy) {
            state_->idle.notify_all();
        }
    }
    return dropped.size();  // released here, outside the lock
}

void SerialQueue::waitUntilIdle() {
    if (std::this_thread::get_id() == worker_.get_id()) {
        Log::error(state_->name + ": waitUntilIdle called from its own worker; not waiting");
        return;
    }
    std::unique_lock lock(state_->mutex);
    state_->idle.wait(lock, [this] { return state_->tasks.empty() && !state_->busy; });
}

void SerialQueue::work(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (true) {
        state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
        // Stopping with tasks still queued falls through, so pending work runs before the thread
        // ends.
        if (state->tasks.empty()) {
            return;  // stopping, and nothing left
        }
        Task task = std::move(state->tasks.front());
        state->tasks.pop_front();
        state->busy = true;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& error) {
            Log::error(state->name + ": a task threw: " + error.what());
        } catch (...) {
            Log::error(state->name + ": a task threw something that is not a std::exception");
        }
        task = nullptr;  // its captured state goes before the queue counts as idle
        lock.lock();
        state->busy = false;
        if (state->tasks.empty()) {
            state->idle.notify_all();
        }
    }
}

}  // namespace platform
