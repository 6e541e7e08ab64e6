#pragma once

#include <memory>

namespace platform {

namespace detail {
struct RunLoopCore;
struct TimerEntry;
}  // namespace detail

// A handle to a delayed call or a repeating timer made by RunLoop::after or RunLoop::every.
// Cheap to copy; every copy refers to the same call. A default-constructed handle refers to
// nothing: it is never valid, and cancel and fire do nothing. Handles may outlive their loop.
class Timer {
public:
    Timer() = default;

    // Stops the call: it never runs again, even if it is already due in the current turn.
    // Callable from any thread. The task's captured state is released on the loop's thread.
    void cancel();

    // True while the call is pending (a delayed call not yet run) or repeating, and neither
    // cancelled nor dropped with its loop. A delayed call stops being valid when it starts to run.
    bool isValid() const;

    // Runs the task now, once, on the calling thread, which must be the loop's thread. The
    // schedule of a repeating timer is unchanged; a delayed call counts as done afterwards and
    // will not run again. Does nothing if the call is not valid, or if called from inside its
    // own task.
    void fire();

private:
    friend class RunLoop;
    Timer(std::shared_ptr<detail::RunLoopCore> core, std::shared_ptr<detail::TimerEntry> entry);

    std::shared_ptr<detail::RunLoopCore> core_;
    std::shared_ptr<detail::TimerEntry> entry_;
};

}  // namespace platform
