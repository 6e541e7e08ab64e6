/*
 * Session binds a delegate from the factory to the shared application for the session's lifetime;
 * runScript launches through it, then a Console settles, prints the first screen and runs the
 * script's commands.
 */
#include "tools/marlevo/Session.h"

#include <ostream>

#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"

namespace marlevo::console {

// An empty factory gives a null delegate; the delegate is still set, but launch is then never
// called and launched_ stays false.
Session::Session(const DelegateFactory& makeDelegate) : delegate_(makeDelegate ? makeDelegate() : nullptr) {
    platform::Application& application = platform::Application::shared();
    application.setDelegate(delegate_);
    launched_ = delegate_ != nullptr && application.launch();
}

Session::~Session() {
    platform::Application& application = platform::Application::shared();
    // Cleared only while it is still this session's delegate, so one set since is left in place.
    if (application.delegate() == delegate_) {
        application.setDelegate(nullptr);
    }
}

int runScript(const DelegateFactory& makeDelegate, std::istream& script, const std::string& scriptName,
              std::ostream& out, std::ostream& err, ConsoleSettings settings) {
    Session session(makeDelegate);
    if (!session.launched()) {
        err << "marlevo: the application did not finish launching\n" << std::flush;
        return 2;
    }
    Console console(std::move(settings), out);
    console.settle();
    console.printScreen();
    return console.runScript(script, scriptName, err);
}

}  // namespace marlevo::console
