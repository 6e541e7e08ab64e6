/*
 * Reads and drives the web view on the key window's screen. shownWebView finds it among the
 * visible views; page copies its text, or a note saying why there is none, into the caller's
 * string, and link follows a link by its number from 1 and runs the main loop until idle.
 */
#include "tools/marlevo/WebPageCommands.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace marlevo::console {

std::shared_ptr<platform::WebView> WebPageCommands::shownWebView() {
    platform::ScreenActions actions(platform::Application::shared().keyWindow());
    const auto views = actions.visibleViews();
    // The last visible web view is taken as the front-most; shared_from_this turns the raw view
    // into an owning pointer.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (auto* web = dynamic_cast<platform::WebView*>(*it)) {
            return std::static_pointer_cast<platform::WebView>(web->shared_from_this());
        }
    }
    return nullptr;
}

CommandOutcome WebPageCommands::page(std::string& text) {
    auto web = shownWebView();
    if (!web) {
        return CommandOutcome::failed("no web page is on screen");
    }
    text = web->pageText();
    if (text.empty()) {
        // An empty text is told apart as still loading or loaded with nothing in it.
        text = web->isLoading() ? "(the page is still loading)\n" : "(the page is empty)\n";
    }
    return CommandOutcome::done();
}

CommandOutcome WebPageCommands::link(const Command& command) {
    auto web = shownWebView();
    if (!web) {
        return CommandOutcome::failed("no web page is on screen");
    }
    // No index gives 0, which fails; with 3 links "link 4" fails with "the page has 3 links,
    // numbered from 1", and a negative index cast to size_t exceeds any count.
    const std::size_t number = command.index ? static_cast<std::size_t>(*command.index) : 0;
    if (number == 0 || number > web->links().size()) {
        return CommandOutcome::failed("the page has " + std::to_string(web->links().size()) +
                                      " links, numbered from 1");
    }
    // When the page refuses the link, the main loop is not run.
    if (!web->followLink(number)) {
        return CommandOutcome::failed("the page did not follow link " + std::to_string(number));
    }
    platform::ScreenActions::runUntilIdle();
    return CommandOutcome::done();
}

}  // namespace marlevo::console
