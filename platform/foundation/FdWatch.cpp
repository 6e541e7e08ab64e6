/*
 * Forwards a watch handle's cancel, activity query and event changes to RunLoop's static helpers,
 * passing the shared loop core and entry that the handle holds. Moving hands both pointers over
 * and leaves the source empty, so an entry has one handle that can cancel it.
 */
#include "platform/foundation/FdWatch.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace platform {

FdWatch::FdWatch(std::shared_ptr<detail::RunLoopCore> core, std::shared_ptr<detail::FdWatchEntry> entry)
    : core_(std::move(core)), entry_(std::move(entry)) {}

FdWatch::~FdWatch() {
    cancel();
}

FdWatch::FdWatch(FdWatch&& other) noexcept : core_(std::move(other.core_)), entry_(std::move(other.entry_)) {}

FdWatch& FdWatch::operator=(FdWatch&& other) noexcept {
    if (this != &other) {
        // The watch held before the move is cancelled first, so it is not left running with no
        // handle to end it.
        cancel();
        core_ = std::move(other.core_);
        entry_ = std::move(other.entry_);
    }
    return *this;
}

// Works on copies of the pointers: the callback it releases may destroy this handle.
void FdWatch::cancel() {
    if (entry_) {
        // Moving out also empties this handle before the callback is released, so a destructor or
        // cancel reached from inside it finds nothing to do.
        const auto core = std::move(core_);
        const auto entry = std::move(entry_);
        RunLoop::cancelWatch(*core, *entry);
    }
}

bool FdWatch::isActive() const {
    return entry_ && RunLoop::isWatchActive(*core_, *entry_);
}

bool FdWatch::setEvents(FdEvents events) {
    return entry_ && RunLoop::setWatchEvents(*core_, *entry_, events);
}

}  // namespace platform
