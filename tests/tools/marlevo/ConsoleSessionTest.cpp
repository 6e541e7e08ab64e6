/*
 * Drives the console's script runner against the test delegate and checks what it prints and what
 * reaches the app. ScriptRun gives each run a fresh TestEnvironment, a 0.05 s expect timeout,
 * SecondScreen as the one screen open knows, and a tab bar read from the delegate it keeps.
 * runScript echoes commands and screens to out, writes failures to err and returns the exit code.
 * The tests cover a full session ending at quit, the first failing command ending the script with
 * code 1 and a "file:line: command: reason" message, commands that reach the application, the
 * lists printed by open and help, and "~" in the path given to snap.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/TestScreens.h"
#include "tools/marlevo/Session.h"

namespace consoletest {
namespace {

namespace fs = std::filesystem;
using namespace marlevo::console;

// The width and height a PNG file's header gives, or {0, 0}.
std::pair<int, int> pngSize(const fs::path& file) {
    // Reads the 8-byte signature and the IHDR chunk's length and type. Byte 1 must be 'P' and byte
    // 12 'I'. A shorter or different file gives {0, 0}.
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> bytes(24);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), 24) || bytes[1] != 'P' || bytes[12] != 'I') {
        return {0, 0};
    }
    // Width is at offset 16 and height at 20, each as four big-endian bytes; e.g. 00 00 02 80
    // gives 640.
    auto bigEndian = [&](int at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    return {bigEndian(16), bigEndian(20)};
}

// One scripted session in an environment of its own, against the test delegate.
struct ScriptRun {
    int run(const std::string& script) {
        std::istringstream in(script);
        ConsoleSettings settings;
        // A short timeout keeps the failing expect cases fast.
        settings.expectTimeout = 0.05;
        settings.screens.add("SecondScreen",
                             [](const std::string&) { return ViewController::make<SecondScreen>(); });
        // Reads the delegate when called, not when set, so it gives null until the app has been
        // made.
        settings.tabBar = [this] { return delegate ? delegate->tabBar : nullptr; };
        return runScript(
            [this] {
                // The delegate is kept so that tests can inspect it after the run.
                delegate = std::make_shared<TestDelegate>();
                return delegate;
            },
            in, "test.script", out, err, settings);
    }

    testsupport::TestEnvironment environment;
    std::shared_ptr<TestDelegate> delegate;
    std::ostringstream out;
    std::ostringstream err;
};

TEST(ConsoleSessionTest, AScriptDrivesTheScreensAndEndsWithQuit) {
    ScriptRun session;
    auto& [environment, delegate, out, err] = session;
    const fs::path picture = environment.home() / "screen.png";
    const int code = session.run(
        "# a session\n"
        "expect Welcome\n"
        "tap Next\n"
        "expect Second\n"
        "tap Warn\n"
        "expect !! Careful: Really?\n"
        "alert OK\n"
        "expect Answer: OK\n"
        "back\n"
        "expect Welcome\n"
        "row 7\n"
        // The tabs first: once the field is edited, the keyboard covers them.
        "tab 1\n"
        "tab One\n"
        "type Password hunter2\n"
        "snap " +
        picture.string() +
        "\n"
        "quit\n"
        "tap Never\n");
    EXPECT_EQ(code, 0) << err.str() << out.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("> tap Next\n== NavigationController > SecondScreen ==\n"), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("> tap Never"), std::string::npos);
    ASSERT_NE(delegate, nullptr);
    // "row 7" selected row 7 of the first screen's list, and only that row.
    EXPECT_EQ(delegate->first->rows->selected, std::vector<int>{7});
    // "tab 1" and then "tab One" give indices 1 and 0, so the tab named One is index 0.
    EXPECT_EQ(delegate->tabsChosen, (std::vector<int>{1, 0}));
    // Buttons in a row read left to right, whatever order they were added in.
    EXPECT_NE(out.str().find("\n[One]  [Two]\n"), std::string::npos) << out.str();
    // The password never shows, neither in the echo nor on the screen.
    EXPECT_EQ(out.str().find("hunter2"), std::string::npos) << out.str();
    // The seven-character password is echoed as four bullets (U+2022), so the echo does not reveal
    // its length.
    EXPECT_NE(out.str().find("> type \"Password\" \u2022\u2022\u2022\u2022\n"), std::string::npos)
        << out.str();
    // 640 by 1136 is the size snap must write for this screen.
    EXPECT_EQ(pngSize(picture), std::make_pair(640, 1136));
}

TEST(ConsoleSessionTest, TheFirstCommandThatFailsEndsTheScriptWithExitCodeOne) {
    // Each case pairs a script with part of the error it must print. The line number counts blank
    // lines, so "fly" on the second line is reported as test.script:2.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"tap Next\ntap Nope\nquit\n", "test.script:2: tap Nope: nothing on screen shows \"Nope\"\n"},
        {"\nfly away\nquit\n", "test.script:2: unknown command \"fly\""},
        {"expect Nowhere\nquit\n", "test.script:1: expect Nowhere: \"Nowhere\" is not on screen\n"},
        {"alert OK\n", "test.script:1: alert OK: no alert, action sheet or share panel is pending\n"},
        {"row 10\n", "test.script:1: row 10: no list on screen has row 10\n"},
        {"tab 2\n", "the tab bar has 2 tabs"},
        {"open Nothing\n", "no screen is called Nothing (open knows SecondScreen)"},
        {"type Phone 1\n", "no text field on screen shows \"Phone\""},
        {"back\n", "test.script:1: back: nothing to go back to: FirstScreen shows no back button\n"},
        {"snap /nonexistent-folder/x.png\n", "could not make or write the picture"},
    };
    for (const auto& [script, message] : cases) {
        // A fresh session for each case, so no state carries over from the case before.
        ScriptRun session;
        EXPECT_EQ(session.run(script), 1) << script;
        EXPECT_NE(session.err.str().find(message), std::string::npos)
            << script << " -> " << session.err.str();
        // Nothing after the failure runs, so quit is never echoed.
        EXPECT_EQ(session.out.str().find("> quit"), std::string::npos) << script;
    }
}

TEST(ConsoleSessionTest, OpenPushesOnTheNavigationControllerAndTheRestReachTheApplication) {
    ScriptRun session;
    auto& [environment, delegate, out, err] = session;
    const int code = session.run(
        "open SecondScreen\n"
        "expect [\u2039 First]  Second\n"
        "network off\n"
        "push {\"aps\": {\"alert\": \"news\"}}\n"
        "wait 2.5\n");
    EXPECT_EQ(code, 0) << err.str() << out.str();
    EXPECT_EQ(platform::Reachability::shared().status(), platform::ReachabilityStatus::NotReachable);
    ASSERT_EQ(delegate->pushes.size(), 1u);
    EXPECT_EQ(platform::Json::serialize(delegate->pushes[0]), R"({"aps":{"alert":"news"}})");
    // The environment's clock stands at exactly 2.5 afterwards, so in this script only "wait"
    // moved it.
    EXPECT_DOUBLE_EQ(environment.loop().clock().now(), 2.5);
}

TEST(ConsoleSessionTest, OpenAloneAndHelpOpenListTheScreensOpenKnows) {
    ScriptRun session;
    const int code = session.run(
        "open\n"
        "help open\n"
        "help dance\n");

    const std::string out = session.out.str();
    EXPECT_EQ(code, 1);
    const std::string list = "open CLASSNAME [ARGUMENT] opens one of these screens:\n  SecondScreen\n";
    const std::size_t first = out.find(list);
    ASSERT_NE(first, std::string::npos) << out;
    // Searching again past the first match requires the list twice: once for "open" alone and once
    // for "help open".
    EXPECT_NE(out.find(list, first + 1), std::string::npos) << out;  // once for each
    EXPECT_NE(out.find("  open CLASSNAME [ARGUMENT]  open a screen by its class name"), std::string::npos)
        << out;
    EXPECT_EQ(session.err.str(),
              "test.script:3: help dance: no command is called \"dance\" (help lists the commands)\n");
}

TEST(ConsoleSessionTest, ATildeInAFileArgumentIsTheHomeFolder) {
    ScriptRun session;
    const std::string home = session.environment.home().string();
    const char* old = std::getenv("HOME");
    // The old value is copied because the pointer from getenv may not survive the setenv that
    // follows.
    const std::string kept = old ? old : "";
    ::setenv("HOME", home.c_str(), 1);
    const int code = session.run("snap ~/shot.png\n");
    // HOME is put back before the checks, whatever the run returned.
    if (old) {
        ::setenv("HOME", kept.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }

    EXPECT_EQ(code, 0) << session.err.str();
    // The shot must be in the environment's home, showing that "~" took the HOME set above.
    EXPECT_EQ(pngSize(session.environment.home() / "shot.png"), std::make_pair(640, 1136))
        << session.out.str();
}

}  // namespace
}  // namespace consoletest
