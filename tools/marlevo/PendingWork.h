#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/marlevo/ConsoleSettings.h"

namespace marlevo::console {

// What keeps the app from being idle, so that a command starts on a settled app:
//
//   "2 requests in flight"       HTTP requests not yet answered (downloads are not requests: a
//                                download may run for minutes while the screens are used)
//   "1 animation running"        animations waiting for their completion
//   "1 scroll view moving"       an animated scroll, a page turning, a list slowing down
//   "a timer due in 1.2 s"       the first delayed call due within the settings' horizon
//   "the app is starting"        the splash on screen, unless an alert waits for the user
//
// Repeating timers never count (the banner strip's advance, a code button's countdown, the
// chat's fetch, a spinner's frames): they are always pending. A job that repeats is a repeating
// timer, never a delayed call that makes the next one.
class PendingWork {
public:
    // The work pending at one moment, to tell whether the app got on with it since another moment:
    // the same work until some of it ends or more starts (a reply comes in, an animation ends, a
    // delayed call runs or is made), however near the next delayed call has come meanwhile.
    struct Moment {
        std::size_t requests = 0;
        std::size_t animations = 0;
        std::size_t moving = 0;
        // When the first delayed call within the horizon is due, on the loop's clock.
        std::optional<double> callDue;
        bool starting = false;

        bool idle() const;
        bool sameWorkAs(const Moment& other) const;
    };

    static Moment now(const ConsoleSettings& settings);
    // Empty when the app is idle.
    static std::vector<std::string> of(const ConsoleSettings& settings);
    // The list as one line: "1 request in flight, a timer due in 0.3 s".
    static std::string described(const std::vector<std::string>& pending);
};

}  // namespace marlevo::console
