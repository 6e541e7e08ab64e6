#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/FdWatch.h"
#include "platform/foundation/Timer.h"

namespace platform {

// The main run loop: work posted from any thread, delayed calls and repeating timers on a Clock,
// file descriptors watched for readiness, and an end-of-turn hook for the layout pass.
//
// Threads: post, after, afterRealTime, every, cancel and quit may be called from any thread.
// Everything else, and every task, runs on the loop's thread: the thread that drives it (run,
// runUntilIdle, advance, runUntil), at first the thread that made it. Work made on the loop's
// thread does not need to wake the loop (it is not waiting), so it costs no system call.
//
// A turn runs, in this order: the work posted before the turn began (first in, first out), then
// the callbacks of watched descriptors that were ready when the turn began (as the wait just
// before the turn saw them, when there was one), then the calls that were due when the turn
// began, in order of due time and, at the same instant, in the order they were made (real-time
// calls after the others), then the end-of-turn observers. Work posted or scheduled during a turn
// waits for the next turn. A call or watch cancelled during a turn does not run, even if it was
// due or ready.
//
// Waiting is one poll for posted work, the next due call (on the system clock), the next
// real-time call and the watched descriptors together, so an idle loop sleeps. On the manual clock
// time never passes while waiting; descriptors, real-time calls and posted work still wake the
// loop, and advance() looks at the descriptors once in every turn it runs, so their events take
// their place among the timers.
//
// Repeating timers fire at the boundaries start + k * interval. When advance moves time over
// several boundaries, the timer runs once for each, with the clock reading that boundary. When
// the clock has jumped past boundaries in any other way (a busy or suspended app on the system
// clock, or a test setting the manual clock directly), the timer runs once and the missed
// boundaries are skipped.
//
// Times are kept in whole nanoseconds, so that delays such as 0.1 s add up exactly.
//
// A task that throws is logged and the loop goes on. Destroying the loop drops pending work
// without running it; the dropped tasks are released on the destroying thread.
class RunLoop {
public:
    using Task = std::function<void()>;
    using TurnEndObserverId = std::uint64_t;

    // After this many turns at one instant, runUntilIdle gives up with an error line.
    static constexpr std::size_t kMaxIdleTurns = 10000;

    explicit RunLoop(Clock& clock);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    Clock& clock() const { return clock_; }

    // Queues a task for the next turn. Any thread; first in, first out.
    void post(Task task);

    // A small copyable handle that posts to this loop from any thread and may outlive it: once the
    // loop is gone, post() drops the task without running it (releasing it on the calling thread)
    // and returns false. For worker threads that hand results back to the loop. A
    // default-constructed Poster refers to no loop and drops every task.
    class Poster {
    public:
        Poster() = default;
        bool post(Task task) const;

    private:
        friend class RunLoop;
        explicit Poster(std::shared_ptr<detail::RunLoopCore> core) : core_(std::move(core)) {}
        std::shared_ptr<detail::RunLoopCore> core_;
    };
    Poster poster() const { return Poster(core_); }

    // A call that runs once, the given number of seconds from now (negative counts as zero).
    // The owner and action name it for cancel(owner, action); a call without an owner can only be
    // cancelled through its handle.
    Timer after(double seconds, Task task, const void* owner = nullptr, std::string action = {});

    // A call that runs once, the given number of seconds of real time (the system's monotonic
    // clock) from now, even when the loop runs on the manual clock: for time-outs kept by a library
    // that reads the system clock itself (the network library's timers). advance() does not move
    // it; it runs in the first turn after it is due. Cancelled through its handle only.
    Timer afterRealTime(double seconds, Task task);

    // A delayed call, as after() makes, that keeps a time-out of work already pending elsewhere (a
    // transfer's limits): left out of secondsToNextDelayedCall, as that work is what waits. A watch
    // re-armed while its transfer trickles on is then never taken for the app's own next step.
    Timer afterAsWatch(double seconds, Task task);

    // A repeating timer, first due one interval from now. An interval that is not a positive
    // number is refused with an error line and an invalid handle.
    Timer every(double interval, Task task, const void* owner = nullptr, std::string action = {});

    // Cancels every pending call and repeating timer of the owner with that action, or of the owner
    // at all. A null owner cancels nothing.
    void cancel(const void* owner, std::string_view action);
    void cancel(const void* owner);

    // Seconds until the first pending delayed call (made by after) is due, 0 when one is due
    // already; none when no delayed call is pending. Repeating timers, real-time calls and watches
    // are left out: a repeating timer is always pending, real-time calls are the network library's
    // own, and a watch keeps the time-out of work counted elsewhere. Loop thread only.
    std::optional<double> secondsToNextDelayedCall() const;

    // Runs turns until quit() is called, waiting for the next due call or posted work in between.
    // On a manual clock only posted work (or calls already due) wakes it. A quit() made while
    // the loop is not running makes the next run() return at once.
    void run();
    void quit();

    // Runs turns at the current time (at least one) until no posted work or due call is left, and
    // returns how many tasks ran. Gives up with an error line after kMaxIdleTurns turns (a task
    // that re-posts itself forever). Does not move time.
    std::size_t runUntilIdle();

    // Manual clock only: runs what is ready now, then moves time forward by the given seconds,
    // stopping at each due call in time order to run it, and whatever is ready after it, at its
    // own instant; finally sets the clock to the end time and runs what is ready there. Work made
    // on the way that is due by the end time runs within the same advance. On another clock, or
    // with a negative time, it logs an error and does nothing.
    void advance(double seconds);

    // Runs work as it comes (posted from other threads, due calls) until the predicate holds,
    // waiting up to limitSeconds of real time. The predicate is checked before each turn. A manual
    // clock does not move while waiting. Returns whether the predicate held.
    bool runUntil(const std::function<bool()>& predicate, double limitSeconds);

    // Watches the descriptor for the events (Readable, Writable or both) and calls the callback on
    // the loop's thread while it is ready for one of them; see FdWatch. One watch per descriptor at
    // a time: a second, a descriptor the system cannot watch (a regular file) or an empty callback
    // is refused with an error line and an inactive FdWatch. Loop thread only.
    FdWatch watch(int fd, FdEvents events, FdWatch::Callback callback);
    // The same for a socket the caller knows to be open (one libcurl hands over), without the
    // system call that checks what a descriptor is: a request's socket is new every time.
    FdWatch watchSocket(int fd, FdEvents events, FdWatch::Callback callback);

    // An object that lives as long as the loop, one per key, made by make on first use; the loop
    // destroys it after dropping its pending work, watches and timers. For services bound to a loop
    // (the HTTP transfers it drives). Loop thread only.
    std::shared_ptr<void> attachment(const std::string& key,
                                     const std::function<std::shared_ptr<void>()>& make);

    // Observers run, in the order they were added, at the end of every turn. Loop thread only.
    // An observer removed during a pass is not called afterwards; one added during a pass first
    // runs at the end of the next turn.
    TurnEndObserverId addTurnEndObserver(Task observer);
    void removeTurnEndObserver(TurnEndObserverId id);

private:
    friend class Timer;
    friend class FdWatch;
    using TimePoint = std::chrono::steady_clock::time_point;
    struct TurnEndObserver {
        TurnEndObserverId id;
        std::shared_ptr<Task> observer;
    };

    std::int64_t nowNanoseconds() const;
    Timer schedule(std::int64_t delay, std::int64_t interval, Task task, const void* owner,
                   std::string action, bool realTime = false);
    void cancelMatching(const void* owner, std::optional<std::string_view> action);
    std::size_t runTurn();
    bool runDueCall(const std::shared_ptr<detail::TimerEntry>& entry, std::int64_t turnTime);
    void runTurnEndObservers();
    bool hasReadyWork();
    // Polls the watched descriptors (and the wake-up descriptor when asked), waiting up to the
    // timeout in milliseconds (-1: until one is ready); returns how many watched ones are ready.
    int pollWatches(int timeout, bool withWake);
    void keepSeen();
    std::optional<std::int64_t> nextDue();
    void waitForWork(std::optional<TimePoint> deadline, bool wakeOnQuit);
    std::size_t runReadyWatches();

    // Used by post and Poster: false when the loop is gone.
    static bool postTo(detail::RunLoopCore& core, Task task);
    // Used by Timer.
    static void cancelTimer(detail::RunLoopCore& core, detail::TimerEntry& entry);
    static bool isTimerValid(detail::RunLoopCore& core, const detail::TimerEntry& entry);
    static void fireTimer(detail::RunLoopCore& core, detail::TimerEntry& entry);
    // Used by FdWatch.
    static void cancelWatch(detail::RunLoopCore& core, detail::FdWatchEntry& entry);
    static bool isWatchActive(detail::RunLoopCore& core, const detail::FdWatchEntry& entry);
    static bool setWatchEvents(detail::RunLoopCore& core, detail::FdWatchEntry& entry, FdEvents events);

    Clock& clock_;
    std::shared_ptr<detail::RunLoopCore> core_;
    std::vector<TurnEndObserver> turnEndObservers_;
    TurnEndObserverId nextTurnEndObserverId_ = 1;
    std::map<std::string, std::shared_ptr<void>> attachments_;
};

}  // namespace platform
