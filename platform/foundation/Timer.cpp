#include "platform/foundation/Timer.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace platform {

Timer::Timer(std::shared_ptr<detail::RunLoopCore> core, std::shared_ptr<detail::TimerEntry> entry)
    : core_(std::move(core)), entry_(std::move(entry)) {}

// Each call works on copies of the pointers: the task it runs or releases may reassign or
// destroy this handle.
void Timer::cancel() {
    if (entry_) {
        const auto core = core_;
        const auto entry = entry_;
        RunLoop::cancelTimer(*core, *entry);
    }
}

bool Timer::isValid() const {
    return entry_ && RunLoop::isTimerValid(*core_, *entry_);
}

void Timer::fire() {
    if (entry_) {
        const auto core = core_;
        const auto entry = entry_;
        RunLoop::fireTimer(*core, *entry);
    }
}

}  // namespace platform
