#pragma once

#include <utility>

#include "platform/foundation/Timer.h"

namespace platform {

// The one way an object holds a delayed call or a repeating timer: a move-only member that owns the
// call and cancels it when it is destroyed, reassigned or cancelled. An object whose timers are
// ScopedTimer members never sees a call after it is gone:
//
//     advance_ = loop.after(4.0, bindWeak(this, [](Banner& self) { self.advance(); }));
//
// Assigning a new call cancels the one held before, which is the usual "restart the timer".
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(Timer timer) : timer_(std::move(timer)) {}  // NOLINT: taking over a call is the point
    ~ScopedTimer() { timer_.cancel(); }

    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ScopedTimer(ScopedTimer&& other) noexcept : timer_(std::exchange(other.timer_, Timer())) {}
    ScopedTimer& operator=(ScopedTimer&& other) noexcept {
        if (this != &other) {
            replace(std::exchange(other.timer_, Timer()));
        }
        return *this;
    }
    ScopedTimer& operator=(Timer timer) {
        replace(std::move(timer));
        return *this;
    }

    // Stops the call held; the member holds nothing afterwards.
    void cancel() { replace(Timer()); }
    bool isValid() const { return timer_.isValid(); }
    // Runs the call now (see Timer::fire).
    void fire() { timer_.fire(); }

private:
    // The old call is cancelled after the new one is in place: its task may own this member's
    // owner, and releasing it may destroy this very object.
    void replace(Timer timer) {
        Timer old = std::exchange(timer_, std::move(timer));
        old.cancel();
    }

    Timer timer_;
};

}  // namespace platform
