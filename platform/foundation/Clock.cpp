#include "platform/foundation/Clock.h"

#include <chrono>

namespace platform {

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ManualClock::setNow(double seconds) {
    if (seconds > now_.load()) {
        now_.store(seconds);
    }
}

}  // namespace platform
