#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

// One background worker thread that runs posted tasks one at a time, in the order they were
// posted. For file work that then posts its result back to the main run loop.
//
// The destructor lets the worker finish every task already queued, and any task those tasks
// queue in turn, then joins it; it never drops work. (A task that re-posts itself forever keeps
// the destructor waiting.) A task that throws is logged and the queue goes on.
//
// Destroy a queue on the thread that owns it, never inside one of its own tasks: a worker cannot
// join itself. Should its last owner still go inside one of its tasks, that is logged as an error
// and the worker ends on its own once the tasks queued have run, with nothing left to join it.
class SerialQueue {
public:
    using Task = std::function<void()>;

    explicit SerialQueue(std::string name = "serial queue");
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Any thread, including the worker.
    void post(Task task);

    // Drops the tasks not started yet, releasing them on the calling thread, and returns how many
    // there were. The task running goes on. Any thread.
    std::size_t dropQueued();

    // Blocks until every queued task has run and the worker is idle. Not from the worker itself
    // (that would never return): there it logs an error and returns at once.
    void waitUntilIdle();

private:
    // What the worker uses, shared with it so that it may outlive the queue (see above).
    struct State;
    static void work(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread worker_;  // last: started once the rest is ready
};

}  // namespace platform
