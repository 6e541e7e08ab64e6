/*
 * Tests the app delegate's update check. The scripted server answers the MT1002 request on the
 * device path, checkUpdate reads that reply, and the delegate stores the flag and the download URL
 * and may show an alert. The tests map each mode and UPDATEFLG to the alert expected. They check
 * that refused or malformed replies change nothing and check the text built from the versions and
 * notes. They also check that a forced update is demanded over the shell at launch, and that the
 * upgrade button opens only http or https addresses and exits the app from system version 8 on.
 * check() queues its reply before calling checkUpdate and waits on the stored URL to know its own
 * reply was handled.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/RequestQueue.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "src/App/AppDelegate.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "tests/App/LaunchFixture.h"

namespace marlevo {
namespace {

using platform::AlertView;
using platform::Application;
using platform::Value;
using testing::json;
using testing::LaunchFixture;

class UpdatePromptTest : public LaunchFixture {
protected:
    // Answers the next update check with the flag and the address, checks in the mode and waits
    // for the reply to be handled (the address tells it apart from earlier ones).
    void check(const std::string& mode, const std::string& flag, const std::string& url) {
        Value reply = Value::dictionary({{"STATE", 0},
                                         {"DOWNURL", url},
                                         {"CURVER", "2.0"},
                                         {"RELEASEDATE", "2026-12-01"},
                                         {"UPDATELOG", "修复问题"}});
        // An empty flag leaves UPDATEFLG out of the reply altogether instead of sending it empty.
        if (!flag.empty()) {
            reply.set("UPDATEFLG", flag);
        }
        server_.queueReply(testing::kDevicePath, "MT1002", json(platform::Json::serialize(reply)));
        delegate_->checkUpdate(mode);
        // Waiting on updataURL works only when the URL differs from the one already stored. The
        // idle run afterwards lets any alert appear before the caller looks.
        ASSERT_TRUE(runUntil([&] { return delegate_->updataURL() == url; }));
        loop().runUntilIdle();
    }

    static void dismissAlerts() {
        for (const auto& alert : AlertView::pending()) {
            // Dismissing each pending alert with button index 0 and no animation clears the
            // screen, so each case sees only its own alert.
            alert->dismiss(0, false);
        }
    }
};

TEST_F(UpdatePromptTest, EachFlagShowsItsAlertInEachMode) {
    struct Case {
        const char* mode;
        const char* flag;
        int tag;  // -1: no alert
        const char* title;
        std::vector<std::string> buttons;
    };
    // Flag A in mode A gives an untagged notice with just "确定", and in mode B it shows nothing. B
    // offers cancel and upgrade under tag 56, and C offers only upgrade under tag 55, in either
    // mode. An unknown flag or a missing one shows nothing.
    const Case cases[] = {
        {"A", "A", 0, "", {"确定"}},
        {"B", "A", -1, "", {}},
        {"A", "B", 56, "更新提示", {"取消", "升级"}},
        {"B", "B", 56, "更新提示", {"取消", "升级"}},
        {"A", "C", 55, "更新提示", {"升级"}},
        {"B", "C", 55, "更新提示", {"升级"}},
        {"A", "D", -1, "", {}},
        {"A", "", -1, "", {}},
    };
    ASSERT_TRUE(launchToShell());
    ASSERT_EQ(AlertView::top(), nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + ", flag " + c.flag);
        // The counter gives each case its own download URL, which is how check tells the replies
        // apart.
        const std::string url = "https://d.example/" + std::to_string(n++);
        check(c.mode, c.flag, url);
        EXPECT_EQ(delegate_->updataFlag(), c.flag);
        const auto alerts = AlertView::pending();
        if (c.tag < 0) {
            EXPECT_TRUE(alerts.empty());
            continue;
        }
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0]->tag(), c.tag);
        EXPECT_EQ(alerts[0]->title(), c.title);
        EXPECT_EQ(alerts[0]->buttonTitles(), c.buttons);
        if (c.tag == 0) {
            EXPECT_EQ(alerts[0]->message(), "已是最新版本！");
            // The up-to-date notice has no delegate, while the update prompts report to the app
            // delegate, which handles their buttons.
            EXPECT_EQ(alerts[0]->delegate(), nullptr);
        } else {
            EXPECT_EQ(alerts[0]->delegate(), delegate_);
        }
        dismissAlerts();
    }
    // No case presses a button, so no URL may have been opened.
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(UpdatePromptTest, ARefusedOrFailedCheckShowsNothingAndKeepsTheFlagAndAddress) {
    struct Case {
        const char* name;
        testsupport::FixtureReply reply;
    };
    // Each reply is one the check must not act on: a nonzero STATE, a STATE given as text, a
    // top-level array, a server error status, or a body that is not JSON. Most of them still carry
    // flag C, so acting on them would show a forced prompt.
    const Case cases[] = {
        {"STATE 1", json(R"({"STATE":1,"MSG":"忙","UPDATEFLG":"C","DOWNURL":"https://d.example/new"})")},
        {"STATE as text", json(R"({"STATE":"busy","UPDATEFLG":"C","DOWNURL":"https://d.example/new"})")},
        {"not a dictionary", json(R"([{"STATE":0,"UPDATEFLG":"C","DOWNURL":"https://d.example/new"}])")},
        {"server error", testsupport::FixtureReply(500, "text/html", R"({"STATE":0,"UPDATEFLG":"C"})")},
        {"not JSON", json("<html>upgrade</html>")},
    };
    ASSERT_TRUE(launchToShell());
    // A first valid check stores flag B and the kept URL. Every later case must leave these two
    // unchanged.
    check("A", "B", "https://d.example/kept");
    dismissAlerts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* mode : {"A", "B"}) {
            const std::size_t sent = server_.requestCount(testing::kDevicePath);
            server_.queueReply(testing::kDevicePath, "MT1002", c.reply);
            delegate_->checkUpdate(mode);
            // With no new URL to wait on, the test waits for the request count to rise and then
            // for the HTTP client's queue to drain, so the reply is handled before the checks.
            ASSERT_TRUE(runUntil([&] { return server_.requestCount(testing::kDevicePath) == sent + 1; }));
            platform::RequestQueue& queue = ManagerHttpBase::sharedManager().client().operationQueue();
            ASSERT_TRUE(runUntil([&] { return queue.queuedCount() == 0 && queue.runningCount() == 0; }));
            loop().runUntilIdle();
            EXPECT_EQ(AlertView::top(), nullptr);
            EXPECT_EQ(delegate_->updataFlag(), "B");
            EXPECT_EQ(delegate_->updataURL(), "https://d.example/kept");
        }
    }
    EXPECT_TRUE(Application::shared().openedURLs().empty());
}

TEST_F(UpdatePromptTest, TheTextGivesBothVersionsTheDateAndTheNotesLineByLine) {
    platform::AppEnvironment::current().bundle().version = "1.0";
    const Value reply = Value::dictionary(
        {{"CURVER", "2.0"}, {"RELEASEDATE", "2026-12-01"}, {"UPDATELOG", "修复问题rn提升速度rnrn"}});
    EXPECT_EQ(AppDelegate::updateText(reply),
              "当前版本:1.0\r最新版本:2.0\r发布日期:2026-12-01\r 修复问题\r提升速度\r\r");
    // Missing fields print as nothing.
    EXPECT_EQ(AppDelegate::updateText(Value::dictionary()), "当前版本:1.0\r最新版本:\r发布日期:\r ");
}

TEST_F(UpdatePromptTest, TheLaunchCheckDemandsAForcedUpdateOverTheShell) {
    scriptRegistration();
    // Flag C on the launch check must raise the forced prompt, tag 55, once the shell exists, and
    // must not prevent the shell from being built.
    server_.reply(testing::kDevicePath, "MT1002",
                  json(R"({"STATE":0,"UPDATEFLG":"C","DOWNURL":"https://d.example/app","CURVER":"9"})"));
    ASSERT_TRUE(launch());
    ASSERT_TRUE(runUntilShell());
    ASSERT_TRUE(runUntil([] { return AlertView::top() != nullptr; }));
    EXPECT_EQ(AlertView::top()->tag(), 55);
    EXPECT_TRUE(delegate_->isShellBuilt());
}

TEST_F(UpdatePromptTest, UpgradingOpensOnlyWebAddressesAndEndsTheAppFromOs8On) {
    struct Case {
        const char* version;
        const char* flag;
        const char* button;
        const char* url;
        bool opened;
        bool exits;
    };
    // Upgrade opens the http and https addresses. It then exits with code 0 on 8.4 and 10.3 but
    // not on 7.1. Cancel opens nothing. An itms-services address, a tel address and an empty one
    // are neither opened nor followed by an exit.
    const Case cases[] = {
        {"8.4", "C", "升级", "https://d.example/c", true, true},
        {"7.1", "C", "升级", "https://d.example/c7", true, false},
        {"10.3", "B", "升级", "http://d.example/b", true, true},
        {"8.4", "B", "取消", "https://d.example/cancel", false, false},
        {"8.4", "C", "升级", "itms-services://?action=download-manifest&url=https://d.example/m", false,
         false},
        {"8.4", "C", "升级", "tel:10086", false, false},
        {"8.4", "C", "升级", "", false, false},
    };
    ASSERT_TRUE(launchToShell());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.flag + " " + c.button + " " + c.url);
        platform::AppEnvironment::current().device().systemVersion = c.version;
        const std::size_t openedBefore = Application::shared().openedURLs().size();
        // exits_ collects the exit codes the app asked for. It is cleared so each case sees only
        // its own.
        exits_.clear();
        // An empty address cannot tell replies apart: give it its own check below.
        check("A", c.flag, c.url[0] != '\0' ? c.url : "https://d.example/marker");
        if (c.url[0] == '\0') {
            dismissAlerts();
            check("A", c.flag, c.url);
        }
        auto alert = AlertView::top();
        ASSERT_NE(alert, nullptr);
        // pressButton fails when the alert has no button with that title, which stops the case.
        ASSERT_TRUE(alert->pressButton(std::string(c.button)));
        loop().runUntilIdle();
        const auto& opened = Application::shared().openedURLs();
        if (c.opened) {
            ASSERT_EQ(opened.size(), openedBefore + 1);
            EXPECT_EQ(opened.back(), c.url);
        } else {
            EXPECT_EQ(opened.size(), openedBefore);
        }
        EXPECT_EQ(exits_, c.exits ? std::vector<int>{0} : std::vector<int>{});
        dismissAlerts();
    }
}

}  // namespace
}  // namespace marlevo
