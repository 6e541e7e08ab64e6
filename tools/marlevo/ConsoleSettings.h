#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ScreenRegistry.h"

namespace platform {
class View;
}  // namespace platform

namespace marlevo::console {

struct ConsoleSettings {
    // How long (real time) "expect" waits for its text to show.
    double expectTimeout = 5;
    // On the system clock, after each command: the screen counts as settled once it has stayed the
    // same this long, and the command waits no longer than settleLimit for that.
    double settleQuiet = 0.15;
    double settleLimit = 1.0;
    // Screens "open" makes besides those of the app's registry (ScreenRegistry::shared()), which
    // it asks second.
    platform::ScreenRegistry screens;
    // The tab bar "tab" chooses in; none when unset or when it gives nullptr.
    std::function<std::shared_ptr<platform::View>()> tabBar;
};

}  // namespace marlevo::console
