#pragma once

#include <functional>
#include <memory>

namespace platform {

namespace detail {
struct RunLoopCore;
struct FdWatchEntry;
}  // namespace detail

// What a watched file descriptor is ready for, or what a watch waits for. Error is only reported
// (an error or hang-up on the descriptor); it is always watched.
enum class FdEvents : unsigned { None = 0, Readable = 1, Writable = 2, Error = 4 };

constexpr FdEvents operator|(FdEvents a, FdEvents b) {
    return static_cast<FdEvents>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr FdEvents operator&(FdEvents a, FdEvents b) {
    return static_cast<FdEvents>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr bool has(FdEvents set, FdEvents event) {
    return (set & event) != FdEvents::None;
}

// The owner of a file descriptor watch made by RunLoop::watch: while it lives, the loop calls the
// watch's callback on its own thread whenever the descriptor is ready for what is watched (level
// triggered: again on every turn until the reason is dealt with). Move-only; destroying it, or
// moving another watch into it, cancels the watch it held. A default-constructed FdWatch holds
// nothing.
//
// Every member is called on the loop's thread. Cancelling inside the watch's own callback is
// safe: the callback finishes and is released afterwards, and it is not called again, even for
// an event already seen in the same turn. The descriptor itself stays the caller's: the watch
// never closes it, and it must stay open until the watch is cancelled. A descriptor closed while
// watched is reported once as an Error, with a log line, and its watch ends.
class FdWatch {
public:
    using Callback = std::function<void(FdEvents ready)>;

    FdWatch() = default;
    ~FdWatch();
    FdWatch(FdWatch&& other) noexcept;
    FdWatch& operator=(FdWatch&& other) noexcept;
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    // Stops the watch for good. Does nothing when it is already stopped or holds nothing.
    void cancel();

    // True until cancelled, and while its loop lives.
    bool isActive() const;

    // Changes what is watched (Readable, Writable or both; None pauses the watch). False when the
    // watch is not active or the system refused the change.
    bool setEvents(FdEvents events);

private:
    friend class RunLoop;
    FdWatch(std::shared_ptr<detail::RunLoopCore> core, std::shared_ptr<detail::FdWatchEntry> entry);

    std::shared_ptr<detail::RunLoopCore> core_;
    std::shared_ptr<detail::FdWatchEntry> entry_;
};

}  // namespace platform
