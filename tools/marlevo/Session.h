#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "tools/marlevo/Console.h"

namespace platform {
class ApplicationDelegate;
}

namespace marlevo::console {

using DelegateFactory = std::function<std::shared_ptr<platform::ApplicationDelegate>()>;

// The application started the way the client starts, in the current app environment: a delegate
// from the factory becomes the application's delegate (kept alive here) and the application
// launches.
class Session {
public:
    explicit Session(const DelegateFactory& makeDelegate);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Whether the delegate finished launching.
    bool launched() const { return launched_; }

private:
    std::shared_ptr<platform::ApplicationDelegate> delegate_;
    bool launched_ = false;
};

// Starts the application with a delegate from the factory in the current app environment, shows
// the screen and runs the script's commands; returns the exit code (0 at quit or the end of the
// script, 1 when a command fails, 2 when the application does not launch).
int runScript(const DelegateFactory& makeDelegate, std::istream& script, const std::string& scriptName,
              std::ostream& out, std::ostream& err, ConsoleSettings settings = {});

}  // namespace marlevo::console
