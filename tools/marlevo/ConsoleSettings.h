#pragma once

#include <functional>
#include <memory>
#include <string>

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
    // On the system clock, before and after each command: the app counts as idle once no request
    // is in flight, no animation runs, no delayed call is due within timerHorizon seconds and it
    // is not starting (PendingWork). The console waits for that while the work pending keeps
    // changing (a reply comes in, an animation ends, a delayed call runs), and gives up once it
    // has stayed the same for idleLimit seconds (a stall) or after idleCap seconds in all (work
    // that renews itself).
    double timerHorizon = 2.5;
    double idleLimit = 10;
    double idleCap = 30;

    // The limits of a script (--script, or commands from a pipe): nobody waits at a prompt, and a
    // loaded machine must not make the next command run on a screen still changing. The stall
    // limit is well past the app's own request time-out (10 s without progress), so a request that
    // stalls always ends first, and short of a request's limit in all (60 s), so a request that
    // trickles on (a splash held by its start-up request) is given up on and the script goes on.
    void useScriptLimits() {
        idleLimit = 30;
        idleCap = 180;
    }

    // Whether "snap FILE.png" also writes FILE.texts.tsv, the picture's lines of text with the
    // pixels behind each (Renderer::textsOnScreen).
    bool snapTexts = false;
    // Whether the app is still starting (its splash on screen); never when unset.
    std::function<bool()> starting;
    // Screens "open" makes besides those of the app's registry (ScreenRegistry::shared()), which
    // it asks second.
    platform::ScreenRegistry screens;
    // The tab bar "tab" chooses in; none when unset or when it gives nullptr.
    std::function<std::shared_ptr<platform::View>()> tabBar;
    // The name of the back arrow's picture, which "back" taps where a screen shows it in a bar of
    // its own (the navigation bar hidden); none when empty.
    std::string backArrowPicture;
};

}  // namespace marlevo::console
