#pragma once

#include <atomic>

namespace platform {

// Monotonic time in seconds. The app runs on the system clock; tests run on a manual clock that
// only the run loop moves (RunLoop::advance), so time in tests never depends on sleeps.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual bool isManual() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    bool isManual() const override { return false; }
};

class ManualClock final : public Clock {
public:
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }
    // Moves time forward to the given instant; never backwards. Used by the run loop.
    void setNow(double seconds);

private:
    std::atomic<double> now_{0};
};

}  // namespace platform
