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

// The characters that reorder what a terminal shows after them (marks, embeddings, overrides,
// isolates) or break it into lines, as UTF-8 and as the console shows them; and their neighbours,
// which print as they are.
struct Reordering {
    const char* raw;
    const char* shown;
};

constexpr Reordering kReordering[] = {
    {"\xd8\x9c", "\\u061c"},
    {"\xe2\x80\x8e", "\\u200e"},
    {"\xe2\x80\x8f", "\\u200f"},
    {"\xe2\x80\xa8", "\\u2028"},
    {"\xe2\x80\xa9", "\\u2029"},
    {"\xe2\x80\xaa", "\\u202a"},
    {"\xe2\x80\xab", "\\u202b"},
    {"\xe2\x80\xac", "\\u202c"},
    {"\xe2\x80\xad", "\\u202d"},
    {"\xe2\x80\xae", "\\u202e"},
    {"\xe2\x81\xa6", "\\u2066"},
    {"\xe2\x81\xa7", "\\u2067"},
    {"\xe2\x81\xa8", "\\u2068"},
    {"\xe2\x81\xa9", "\\u2069"},
    // U+061B, U+061D, U+2027, U+202F and U+2030 reorder nothing.
    {"\xd8\x9b", "\xd8\x9b"},
    {"\xd8\x9d", "\xd8\x9d"},
    {"\xe2\x80\xa7", "\xe2\x80\xa7"},
    {"\xe2\x80\xaf", "\xe2\x80\xaf"},
    {"\xe2\x80\xb0", "\xe2\x80\xb0"},
};

TEST(ConsoleEscapeTest, ServerTextThatReordersTheLinePrintsEscaped) {
    FixtureServer server;
    std::string title = "Title";
    std::string body;
    for (const Reordering& character : kReordering) {
        title += std::string(character.raw) + "t";
        body += "<p>left" + std::string(character.raw) + "right</p>";
    }
    server.reply("page", FixtureReply(200, "text/html",
                                      "<html><head><title>" + title + "</title></head><body>" + body +
                                          "</body></html>"));
    EscapeRun session;
    const int code = session.run(
        "open ServerTextScreen\n"
        "expect Title\n"
        "screen\n"
        "page\n",
        server.url("page"), server.url("none"));

    const std::string printed = session.out.str() + session.err.str();
    ASSERT_EQ(code, 0) << printed;
    std::string shownTitle = "Title";
    for (const Reordering& character : kReordering) {
        shownTitle += std::string(character.shown) + "t";
        const std::string paragraph = std::string("left") + character.shown + "right";
        EXPECT_NE(printed.find(paragraph), std::string::npos) << paragraph << " not in:\n" << printed;
        if (std::string_view(character.raw) != character.shown) {
            EXPECT_EQ(printed.find(character.raw), std::string::npos) << character.shown << " raw in:\n"
                                                                      << printed;
        }
    }
    // The screen's line for the page (screen) and the page's own text (page) both.
    std::size_t titles = 0;
    for (std::size_t at = printed.find(shownTitle); at != std::string::npos;
         at = printed.find(shownTitle, at + 1)) {
        ++titles;
    }
    EXPECT_GE(titles, 2u) << shownTitle << " not twice in:\n" << printed;
}

}  // namespace
}  // namespace consoletest
