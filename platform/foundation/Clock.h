#pragma once

#include <atomic>

namespace platform {

// Time in seconds, two ways. now() is monotonic: what delays and timers are measured on.
// wallTime() is the calendar time, seconds since 1970-01-01 00:00:00 UTC: what the app shows and
// stores as a date. The app runs on the system clock; tests run on a manual clock that only the
// run loop moves (RunLoop::advance), so time in tests never depends on sleeps.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual double wallTime() const = 0;
    virtual bool isManual() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    double wallTime() const override;
    bool isManual() const override { return false; }
};

// Its wall time starts at 0 (1970-01-01 00:00:00 UTC) until a test sets it, and from then on moves
// with the monotonic time.
class ManualClock final : public Clock {
public:
    double now() const override { return now_.load(); }
    double wallTime() const override { return now_.load() + wallOffset_.load(); }
    bool isManual() const override { return true; }
    // Moves time forward to the given instant; never backwards. Used by the run loop.
    void setNow(double seconds);
    // Sets the calendar time, in seconds since 1970-01-01 00:00:00 UTC; it may go either way and
    // leaves the monotonic time and everything due on it alone.
    void setWallTime(double secondsSince1970);

private:
    std::atomic<double> now_{0};
    std::atomic<double> wallOffset_{0};
};

}  // namespace platform
