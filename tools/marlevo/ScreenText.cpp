#include "tools/marlevo/ScreenText.h"

#include <vector>

#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tools/marlevo/ShareCommands.h"

namespace marlevo::console {

std::string ScreenText::render(const std::shared_ptr<platform::Window>& window) {
    const platform::View* shownPanel = nullptr;
    return render(window, shownPanel);
}

std::string ScreenText::render(const std::shared_ptr<platform::Window>& window,
                               const platform::View*& shownPanel) {
    shownPanel = nullptr;
    if (!window) {
        return "== (no window) ==\n";
    }
    platform::ScreenLookup lookup(window);
    window->layoutIfNeeded();
    std::vector<std::string> names;
    for (const auto& controller : lookup.shownControllers()) {
        names.push_back(controller->className());
    }
    platform::ScreenDescription screen(lookup);
    screen.line(
        "== " +
        (names.empty() ? std::string("(no screen)") : platform::ScreenDescription::joined(names, " > ")) +
        " ==");
    screen.describeScreen(*window);
    if (auto waiting = ShareCommands::waitingShareLine()) {
        screen.line(*waiting);
    }
    shownPanel = screen.frontPanel();
    return screen.text();
}

}  // namespace marlevo::console
