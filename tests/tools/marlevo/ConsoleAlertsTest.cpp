/*
 * Runs the console over a test app whose delegate raises one alert for each text pushed in
 * "alerts". It checks how alerts are printed: each when it appears, again only when it comes back
 * on top, with the screen listing just the top one, and with control characters shown escaped.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/AlertView.h"
#include "tests/tools/marlevo/TestAppSession.h"
#include "tests/tools/marlevo/TestScreens.h"

namespace consoletest {
namespace {

using namespace marlevo::console;

// The test app, showing an alert "Push" with an "OK" button for each text of a push's "alerts".
class AlertingDelegate : public TestDelegate {
public:
    // The base delegate runs first, then the alerts are shown in array order, so the last text
    // ends up on top.
    void didReceiveRemoteNotification(Application& application, const Value& payload) override {
        TestDelegate::didReceiveRemoteNotification(application, payload);
        const Value& texts = payload["alerts"];
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto alert = View::make<AlertView>("Push", texts.at(i).stringValue(),
                                               std::weak_ptr<AlertViewDelegate>{}, std::string("OK"));
            alert->show();
        }
    }
};

struct AlertSession : TestAppSession<AlertingDelegate> {
    AlertSession() : TestAppSession("alerts.script") {}
};

// Three pushes leave "three" on top, and each "alert OK" dismisses the top alert and brings the
// next one up. "one" and "two" each print once when shown and once on coming back. "three" prints
// when shown, after each "wait 1" and for "screen", four times in all.
TEST(ConsoleAlertsTest, EachPendingAlertIsPrintedOnceAndTheScreenShowsOnlyTheTopOne) {
    AlertSession session;
    const int code = session.run(
        "push {\"alerts\": [\"one\"]}\n"
        "push {\"alerts\": [\"two\"]}\n"
        "push {\"alerts\": [\"three\"]}\n"
        "wait 1\n"
        "wait 1\n"
        "screen\n"
        "alert OK\n"
        "alert OK\n");
    ASSERT_EQ(code, 0) << session.err.str() << session.out.str();
    // Printed when they appeared (on top then), and again only when on top again.
    EXPECT_EQ(session.count("!! Push: one  [OK]\n"), 2u) << session.out.str();
    EXPECT_EQ(session.count("!! Push: two  [OK]\n"), 2u) << session.out.str();
    EXPECT_EQ(session.count("!! Push: three  [OK]\n"), 4u) << session.out.str();
    // A full screen print ends with the top alert alone, after the screen's rows.
    EXPECT_EQ(session.printedFor("wait 1"),
              "== NavigationController > FirstScreen ==\n"
              "First\n"
              "Welcome\n"
              "[Next]\n"
              "<(Password)>\n"
              "  0  Item 0\n"
              "  1  Item 1\n"
              "  2  Item 2\n"
              "  3  Item 3\n"
              "  4  Item 4\n"
              "  (5 more rows below)\n"
              "[One]  [Two]\n"
              "!! Push: three  [OK]\n");
    EXPECT_TRUE(session.printedFor("alert OK").ends_with("[One]  [Two]\n!! Push: two  [OK]\n"))
        << session.out.str();
    EXPECT_TRUE(session.out.str().ends_with("[One]  [Two]\n!! Push: one  [OK]\n")) << session.out.str();
}

// Alerts from one push that are no longer on top when the screen is printed come first, one per
// line; the top one, "third", closes the screen print.
TEST(ConsoleAlertsTest, AlertsThatAppearTogetherArePrintedEachOnItsOwnLineBeforeTheScreen) {
    AlertSession session;
    ASSERT_EQ(session.run("push {\"alerts\": [\"first\", \"second\", \"third\"]}\n"), 0) << session.err.str();
    const std::string printed = session.printedFor("push {\"alerts\": [\"first\", \"second\", \"third\"]}");
    EXPECT_TRUE(
        printed.starts_with("!! Push: first  [OK]\n"
                            "!! Push: second  [OK]\n"
                            "== NavigationController > FirstScreen ==\n"))
        << printed;
    EXPECT_TRUE(printed.ends_with("\n!! Push: third  [OK]\n")) << printed;
    EXPECT_EQ(session.count("first"), 2u) << session.out.str();
}

TEST(ConsoleAlertsTest, ControlCharactersOfPushedTextAreShownEscaped) {
    AlertSession session;
    const std::string push = R"(push {"alerts": ["\u001b[31mred\u001b[0m\u0000end\r\n\u009b2J\tdone"]})";
    ASSERT_EQ(session.run(push + "\n"), 0) << session.err.str();
    EXPECT_TRUE(session.printedFor(push).ends_with(
        "\n!! Push: \\x1b[31mred\\x1b[0m\\x00end\\r\\n\\u009b2J\\tdone  [OK]\n"))
        << session.out.str();
    const std::string all = session.out.str();
    for (const std::string& raw :
         {std::string("\x1b"), std::string(1, '\0'), std::string("\xc2\x9b"), std::string("\r")}) {
        EXPECT_EQ(all.find(raw), std::string::npos) << "raw control character in the output";
    }
}

}  // namespace
}  // namespace consoletest
