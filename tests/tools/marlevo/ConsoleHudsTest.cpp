// A text HUD ("saved") shows for a moment: the console prints its line once, when it showed,
// though the screen printed after the command no longer shows it; and expect finds it until the
// next command.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ScopedTimer.h"
#include "src/UI/Base/HudPresenter.h"
#include "tests/tools/marlevo/TestAppSession.h"
#include "tests/tools/marlevo/TestScreens.h"

namespace consoletest {
namespace {

using namespace marlevo::console;

// The test app, showing a text HUD with the text of a push's "hud" at once, or "after" seconds.
class HudDelegate : public TestDelegate {
public:
    void didReceiveRemoteNotification(Application& application, const Value& payload) override {
        TestDelegate::didReceiveRemoteNotification(application, payload);
        const std::string text = payload["hud"].stringValue();
        const double after = payload["after"].doubleValue();
        if (after <= 0) {
            marlevo::HudPresenter::shared().showTextHUDWithMsg(text, nullptr);
            return;
        }
        later_ = AppEnvironment::current().mainLoop().after(
            after, [text] { marlevo::HudPresenter::shared().showTextHUDWithMsg(text, nullptr); });
    }

private:
    ScopedTimer later_;
};

struct HudSession : TestAppSession<HudDelegate> {
    HudSession() : TestAppSession("huds.script") {}
};

constexpr const char* kLater = "push {\"hud\": \"已保存\", \"after\": 0.5}\n";
constexpr const char* kAtOnce = "push {\"hud\": \"已保存\"}\n";
constexpr const char* kSavedHudLine = "(( 已保存 ))\n";

TEST(ConsoleHudsTest, EachTextHudIsPrintedOnceAndExpectFindsItUntilTheNextCommand) {
    struct Case {
        const char* what;
        std::string script;
        int code;
        std::size_t lines;
    };
    const Case cases[] = {
        // Shown at 0.5 s and hidden at 2 s, within the wait: printed once, and expect finds it.
        {"came and went", std::string(kLater) + "wait 3\nexpect 已保存\nscreen\nexpect 已保存\n", 0, 1},
        // Still showing when the screen is printed: printed with it, not again when it hides.
        {"still showing", std::string(kAtOnce) + "expect 已保存\nwait 3\n", 0, 1},
        // Two HUDs with the same text: each printed.
        {"twice", std::string(kLater) + "wait 3\n" + kLater + "wait 3\n", 0, 2},
        // A HUD of an earlier command is no longer looked for.
        {"earlier", std::string(kLater) + "wait 3\nwait 1\nexpect 已保存\n", 1, 1},
    };
    for (const Case& c : cases) {
        HudSession session;
        EXPECT_EQ(session.run(c.script), c.code) << c.what << "\n" << session.err.str() << session.out.str();
        EXPECT_EQ(session.count(kSavedHudLine), c.lines) << c.what << "\n" << session.out.str();
    }
}

TEST(ConsoleHudsTest, AHudThatCameAndWentIsPrintedBeforeTheScreenOfItsCommand) {
    HudSession session;
    ASSERT_EQ(session.run(std::string(kLater) + "wait 3\n"), 0) << session.err.str() << session.out.str();
    const std::string printed = session.out.str();
    EXPECT_NE(printed.find("> wait 3\n(( 已保存 ))\n== NavigationController > FirstScreen ==\n"),
              std::string::npos)
        << printed;
}

}  // namespace
}  // namespace consoletest
