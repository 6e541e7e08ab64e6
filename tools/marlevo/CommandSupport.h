#pragma once

#include <memory>
#include <string>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/Window.h"
#include "tools/marlevo/CommandOutcome.h"

// What the console's commands share: their outcomes, and the app's loop and window.
namespace marlevo::console {

inline constexpr const char* kNoWindow = "the application shows no window";

inline CommandOutcome ok() {
    return CommandOutcome::done();
}

inline CommandOutcome failed(std::string why) {
    return CommandOutcome::failed(std::move(why));
}

// Done, or failed with the screen actions' last error.
inline CommandOutcome outcomeOf(bool done, const platform::ScreenActions& actions) {
    return done ? ok() : failed(actions.lastError());
}

// A text as the console's messages quote it.
inline std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

inline platform::RunLoop& mainLoop() {
    return platform::AppEnvironment::current().mainLoop();
}

inline std::shared_ptr<platform::Window> keyWindow() {
    return platform::Application::shared().keyWindow();
}

}  // namespace marlevo::console
