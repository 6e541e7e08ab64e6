// Control characters a server sends never reach the terminal: every line the console prints
// shows C0 and C1 controls escaped, whatever command printed it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/WebView.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/TestScreens.h"
#include "tools/marlevo/Session.h"

namespace consoletest {
namespace {

using namespace marlevo::console;
using testsupport::FixtureReply;
using testsupport::FixtureServer;

// A web page from the fixture server, and a button that has the system open an address the
// server gave.
class ServerTextScreen : public ViewController {
public:
    ServerTextScreen(std::string page, std::string address)
        : page_(std::move(page)), address_(std::move(address)) {}

    void viewDidLoad() override {
        ViewController::viewDidLoad();
        auto web = View::make<WebView>(Rect(0, 200, 320, 300));
        view()->addSubview(web);
        web->loadRequest(page_);
        auto open = makeButton("Open", Rect(20, 100, 120, 44));
        open->addTarget(
            this, [address = address_](Control&) { Application::shared().openURL(address); },
            ControlEventTouchUpInside);
        view()->addSubview(open);
    }

private:
    std::string page_;
    std::string address_;
};

struct EscapeRun {
    int run(const std::string& script, const std::string& page, const std::string& address) {
        std::istringstream in(script);
        ConsoleSettings settings;
        settings.expectTimeout = 2;
        settings.screens.add("ServerTextScreen", [page, address](const std::string&) {
            return ViewController::make<ServerTextScreen>(page, address);
        });
        Application::shared().setOpenableSchemes({"http"});
        return runScript([this] { return delegate = std::make_shared<TestDelegate>(); }, in, "escape.script",
                         out, err, settings);
    }

    testsupport::TestEnvironment environment;
    std::shared_ptr<TestDelegate> delegate;
    std::ostringstream out;
    std::ostringstream err;
};

TEST(ConsoleEscapeTest, ServerTextWithControlsPrintsEscapedInEveryLine) {
    FixtureServer server;
    // A title-setting sequence in the address; a C1 CSI (U+009B) and a bell in the page.
    const std::string address = server.url("go\x1b]0;owned\x07");
    server.reply("page", FixtureReply(200, "text/html",
                                      "<html><head><title>Mark\xc2\x9b"
                                      "31m</title></head><body><p>red\xc2\x9btext</p>"
                                      "<a href=\"/x\">a\xc2\x85link</a></body></html>"));
    EscapeRun session;
    const int code = session.run(
        "open ServerTextScreen\n"
        "expect Mark\n"
        "page\n"
        "tap Open\n"
        "opened\n"
        "expect \x1b]0;gone\n",
        server.url("page"), address);

    const std::string printed = session.out.str() + session.err.str();
    EXPECT_EQ(code, 1) << printed;  // the last line fails: its text is not on screen
    for (const std::string raw : {"\x1b", "\x07", "\xc2\x9b", "\xc2\x85"}) {
        EXPECT_EQ(printed.find(raw), std::string::npos) << "raw control in:\n" << printed;
    }
    for (const std::string& shown :
         std::vector<std::string>{"Mark\\u009b31m", "red\\u009btext", "a\\u0085link",
                                  "system opens: " + server.url("go\\x1b]0;owned\\x07"),
                                  "opened: " + server.url("go\\x1b]0;owned\\x07"), "expect \\x1b]0;gone"}) {
        EXPECT_NE(printed.find(shown), std::string::npos) << shown << " not in:\n" << printed;
    }
}

}  // namespace
}  // namespace consoletest
