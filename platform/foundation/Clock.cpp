/*
 * Reads the steady and system clocks as double seconds, and keeps the manual clock's time as two
 * atomics whose sum is its wall time.
 */
#include "platform/foundation/Clock.h"

#include <chrono>

namespace platform {

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::wallTime() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void ManualClock::setNow(double seconds) {
    if (seconds > now_.load()) {
        now_.store(seconds);
    }
}

void ManualClock::setWallTime(double secondsSince1970) {
    // Kept as an offset: with now 5, setting 1000 stores 995, so wallTime() reads 1005 after
    // setNow(10).
    wallOffset_.store(secondsSince1970 - now_.load());
}

}  // namespace platform
