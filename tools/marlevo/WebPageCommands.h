#pragma once

#include <memory>
#include <string>

#include "tools/marlevo/Command.h"
#include "tools/marlevo/CommandOutcome.h"

namespace platform {
class WebView;
}

namespace marlevo::console {

// The console commands of the web page on screen: "page" prints its text, "link N" follows its
// link N as a tap would.
class WebPageCommands {
public:
    // The front-most web view on the key window's screen, or nullptr.
    static std::shared_ptr<platform::WebView> shownWebView();

    // The page's text (title, blocks, numbered links), or why there is none.
    static CommandOutcome page(std::string& text);
    static CommandOutcome link(const Command& command);
};

}  // namespace marlevo::console
