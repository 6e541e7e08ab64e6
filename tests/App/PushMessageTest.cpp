/*
 * Drives the client's handling of remote notifications end to end. Each test launches against the
 * fixture server, delivers a payload through the shared Application and runs the loop until idle.
 * It then checks the alert offered, each stored message's read mark in memory and in the file on
 * disk, the message screen shown and whether the tab bar is on screen. Cases cover an active app,
 * an app brought back from the background, a push during the splash or in the launch options, and
 * malformed payloads.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "src/App/AppDelegate.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Home/HomeViewController.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "tests/App/LaunchFixture.h"
#include "tests/support/ScreenDriver.h"

namespace marlevo {
namespace {

using platform::AlertView;
using platform::Application;
using platform::Value;
using testing::LaunchFixture;

// Puts the alert text and a badge under "aps", the message id under "xg"/"bid" (the key marks()
// reads) and a link built from the same id under "0", so the bid alone identifies each message in
// the stored list.
Value payload(const std::string& bid, const std::string& text) {
    return Value::dictionary({{"aps", Value::dictionary({{"alert", text}, {"badge", 1}})},
                              {"xg", Value::dictionary({{"bid", bid}})},
                              {"0", "https://m.example/" + bid}});
}

// A pushed screen that hides the tab bar as it comes on screen, as the article screen does.
class BarHidingScreen : public platform::ViewController {
protected:
    // Hides the bar whenever this screen appears, so a test can check that closing a message keeps
    // the bar as this screen left it rather than forcing it back.
    void viewWillAppear(bool) override { AppDelegate::hideFilterView(true, true); }
};

class PushMessageTest : public LaunchFixture {
protected:
    // A reference to the manager's live list, so checks see a stored message at once, whether or
    // not it has been written to disk.
    static std::vector<ManagerGlobeUntil::Message>& stored() {
        return ManagerGlobeUntil::sharedManager().notifactionMsgListArr();
    }
    // (bid, read mark) of each stored message, in memory and on disk.
    static std::vector<std::pair<std::string, std::string>> marks() {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& message : stored()) {
            // Pairs follow the stored list's order, so each expected vector also checks the order
            // in which messages were stored.
            out.emplace_back((*message)["xg"]["bid"].stringValue(),
                             (*message)["MSG_ISREAD_KEY"].stringValue());
        }
        return out;
    }
    static std::vector<std::pair<std::string, std::string>> marksOnDisk() {
        std::vector<std::pair<std::string, std::string>> out;
        // Reads the file back, so a mark changed in memory but never written shows up as a
        // difference from marks().
        for (const Value& message : storedMessagesOnDisk()) {
            out.emplace_back(message["xg"]["bid"].stringValue(), message["MSG_ISREAD_KEY"].stringValue());
        }
        return out;
    }
    // The message screen on screen, or nullptr.
    static std::shared_ptr<MessageDetailViewController> shownMessage() {
        testsupport::ScreenDriver driver;
        for (const auto& controller : driver.shownControllers()) {
            if (auto message = std::dynamic_pointer_cast<MessageDetailViewController>(controller)) {
                return message;
            }
        }
        return nullptr;
    }
    bool isBarShown() const {
        const auto& bar = delegate_->filterView();
        // A missing bar counts as hidden, and so does a bar whose top edge is at or below the
        // window's bottom edge (minY 568 in a 568-point-high window).
        return bar && bar->frame().minY() < delegate_->window()->bounds().height();
    }
    void deliver(const Value& message) {
        Application::shared().deliverRemoteNotification(message);
        // Waits until idle so the alert, the storing and any presentation the delivery schedules
        // have all happened before the test looks.
        loop().runUntilIdle();
    }
    void press(const std::shared_ptr<AlertView>& alert, const std::string& title) {
        // An ASSERT in a void helper returns only from the helper; gtest still records the
        // failure, and the test body goes on.
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(alert->pressButton(title));
        loop().runUntilIdle();
    }
};

// The badge is set to 4 first, so a badge of 0 afterwards shows that the delivery cleared it.
// Nothing is stored while the alert is open; pressing view stores the message already marked read
// and opens it as a non-push screen with the bar hidden.
TEST_F(PushMessageTest, APushWhileActiveAsksAndViewingStoresItReadAndShowsIt) {
    ASSERT_TRUE(launchToShell());
    Application::shared().setApplicationIconBadgeNumber(4);
    deliver(payload("b1", "新消息"));

    EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
    auto alert = AlertView::top();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "通知");
    EXPECT_EQ(alert->message(), "新消息");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "查看"}));
    EXPECT_EQ(alert->tag(), 57);
    EXPECT_TRUE(stored().empty());

    press(alert, "查看");
    const std::vector<std::pair<std::string, std::string>> expected{{"b1", "Y"}};
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(marksOnDisk(), expected);
    auto shown = shownMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->msgDic(), stored().front());
    EXPECT_FALSE(shown->isPush());
    EXPECT_FALSE(isBarShown());

    // Back: the message screen goes and the tab and its bar come back.
    ASSERT_TRUE(tapBackButton());
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_TRUE(isBarShown());
    EXPECT_EQ(marksOnDisk(), expected);
}

TEST_F(PushMessageTest, APushWhileActiveDismissedIsStoredUnreadAndNothingOpens) {
    ASSERT_TRUE(launchToShell());
    deliver(payload("b2", "稍后再看"));
    press(AlertView::top(), "取消");
    const std::vector<std::pair<std::string, std::string>> expected{{"b2", "N"}};
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(marksOnDisk(), expected);
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_TRUE(isBarShown());
}

// Both alerts stay pending at once. Answering the second one first shows that the stored order
// follows the order of the answers, not of delivery, and that each message keeps its own mark.
TEST_F(PushMessageTest, TwoPushesInARowAreEachStoredOnceWithTheirOwnMark) {
    ASSERT_TRUE(launchToShell());
    deliver(payload("first", "第一条"));
    deliver(payload("second", "第二条"));
    const auto alerts = AlertView::pending();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->message(), "第一条");
    EXPECT_EQ(alerts[1]->message(), "第二条");

    press(alerts[1], "查看");
    press(alerts[0], "取消");
    const std::vector<std::pair<std::string, std::string>> expected{{"second", "Y"}, {"first", "N"}};
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(marksOnDisk(), expected);
    ASSERT_NE(shownMessage(), nullptr);
    EXPECT_EQ((*shownMessage()->msgDic())["xg"]["bid"], Value("second"));
}

// Tab 1 is selected before going to the background, so the message must open over that tab. A push
// delivered in the background asks nothing: becoming active opens it and stores it read.
TEST_F(PushMessageTest, APushThatBringsTheAppBackOpensOnTheCurrentTab) {
    ASSERT_TRUE(launchToShell());
    delegate_->didSelectedAtIndex(*delegate_->filterView(), 1);
    Application::shared().enterBackground();
    deliver(payload("b3", "后台消息"));
    Application::shared().becomeActive();
    loop().runUntilIdle();

    EXPECT_EQ(AlertView::top(), nullptr);
    const std::vector<std::pair<std::string, std::string>> expected{{"b3", "Y"}};
    EXPECT_EQ(marks(), expected);
    EXPECT_EQ(marksOnDisk(), expected);
    auto shown = shownMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->navigationController()->presentingViewController(), delegate_->controllers()[1]);
}

// The s suffix keeps the bytes after the embedded NUL in the alert text. The stored alert comes
// back as "ab", and the next push is still stored after it.
TEST_F(PushMessageTest, AnAlertHoldingNulIsStoredCleanedAndLaterMessagesAreStoredToo) {
    using namespace std::string_literals;
    ASSERT_TRUE(launchToShell());
    // The console's push {"aps":{"alert":"a\u0000b"}}, answered "取消", then an ordinary one.
    deliver(payload("nul", "a\0b"s));
    press(AlertView::top(), "取消");
    deliver(payload("after", "之后的消息"));
    press(AlertView::top(), "取消");

    const std::vector<std::pair<std::string, std::string>> expected{{"nul", "N"}, {"after", "N"}};
    EXPECT_EQ(marksOnDisk(), expected);
    EXPECT_EQ(storedMessagesOnDisk().at(0)["aps"]["alert"], Value("ab"));
}

TEST_F(PushMessageTest, ClosingTheMessageLeavesTheBarAsTheScreenBelowHadIt) {
    ASSERT_TRUE(launchToShell());
    delegate_->controllers()[0]->pushViewController(platform::ViewController::make<BarHidingScreen>(), false);
    loop().runUntilIdle();
    ASSERT_FALSE(isBarShown());
    Application::shared().enterBackground();
    deliver(payload("b4", "文章上的消息"));
    Application::shared().becomeActive();
    ASSERT_NE(shownMessage(), nullptr);

    ASSERT_TRUE(tapBackButton());
    // Moves the loop's clock forward, so steps scheduled for later after the back tap run before
    // the bar is checked.
    loop().advance(1);
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_FALSE(isBarShown());
}

// Held replies keep the app on the splash, with the registration request sent but unanswered, so
// the push lands before the shell exists. It is stored unread and waits in pendingMessages; once
// the shell is up, it is shown over tab 0 and marked read.
TEST_F(PushMessageTest, AMessageOpenedDuringTheSplashWaitsForTheShell) {
    scriptRegistration();
    scriptUpToDate();
    server_.holdReplies();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(server_.waitForRequests(loop(), 1));
    Application::shared().enterBackground();
    deliver(payload("early", "启动中的消息"));

    // Stored, unread until it is shown; nothing is presented over the splash.
    const std::vector<std::pair<std::string, std::string>> unread{{"early", "N"}};
    EXPECT_EQ(marksOnDisk(), unread);
    EXPECT_EQ(delegate_->window()->rootViewController()->presentedViewController(), nullptr);
    EXPECT_EQ(delegate_->pendingMessages().size(), 1u);

    Application::shared().becomeActive();
    server_.releaseReplies();
    ASSERT_TRUE(runUntilShell());
    auto shown = shownMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ((*shown->msgDic())["xg"]["bid"], Value("early"));
    const std::vector<std::pair<std::string, std::string>> read{{"early", "Y"}};
    EXPECT_EQ(marksOnDisk(), read);
    EXPECT_TRUE(delegate_->pendingMessages().empty());
    EXPECT_EQ(std::dynamic_pointer_cast<platform::NavigationController>(
                  shown->navigationController()->presentingViewController()),
              delegate_->controllers()[0]);
}

// A push in the launch options is stored unread and kept as currentShowMsgDic until Home shows it.
// Showing it clears that field, so a later switch to tab 2 and back to Home neither shows it again
// nor stores a second copy.
TEST_F(PushMessageTest, TheLaunchMessageIsShownByTheHomeScreenOnce) {
    scriptRegistration();
    scriptUpToDate();
    ASSERT_TRUE(launch(Value::dictionary(
        {{std::string(Application::kLaunchOptionsRemoteNotificationKey), payload("L", "启动消息")}})));

    // Stored before any screen shows it, unread until the Home screen has shown it.
    const std::vector<std::pair<std::string, std::string>> unread{{"L", "N"}};
    EXPECT_EQ(marksOnDisk(), unread);
    ASSERT_NE(ManagerGlobeUntil::sharedManager().currentShowMsgDic(), nullptr);

    ASSERT_TRUE(runUntilShell());
    auto shown = shownMessage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->msgDic(), stored().front());
    EXPECT_EQ(std::dynamic_pointer_cast<platform::NavigationController>(
                  shown->navigationController()->presentingViewController()),
              delegate_->controllers()[0]);
    const std::vector<std::pair<std::string, std::string>> read{{"L", "Y"}};
    EXPECT_EQ(marksOnDisk(), read);
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().currentShowMsgDic(), nullptr);
    // The message covers the bar while it shows.
    EXPECT_FALSE(isBarShown());

    ASSERT_TRUE(tapBackButton());
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_TRUE(isBarShown());
    // Home on screen again presents nothing more.
    delegate_->didSelectedAtIndex(*delegate_->filterView(), 2);
    delegate_->didSelectedAtIndex(*delegate_->filterView(), 0);
    loop().runUntilIdle();
    EXPECT_EQ(shownMessage(), nullptr);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(PushMessageTest, ALaunchFromAUrlStoresAndShowsNothing) {
    ASSERT_TRUE(launchToShell(
        Value::dictionary({{std::string(Application::kLaunchOptionsURLKey), "wx123://oauth"}})));
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(shownMessage(), nullptr);
}

// A dictionary alert shows its "body" text. A payload that is not a dictionary is neither stored
// nor alerted, but it still clears the badge set to 2 just before.
TEST_F(PushMessageTest, OddPayloadsGiveAClearOutcome) {
    ASSERT_TRUE(launchToShell());
    // An alert given as a dictionary shows its body.
    Value withBody = payload("d", "");
    withBody.set("aps", Value::dictionary({{"alert", Value::dictionary({{"body", "正文"}})}}));
    deliver(withBody);
    ASSERT_NE(AlertView::top(), nullptr);
    EXPECT_EQ(AlertView::top()->message(), "正文");
    press(AlertView::top(), "取消");

    // A payload that is not a dictionary is not stored and asks nothing.
    Application::shared().setApplicationIconBadgeNumber(2);
    deliver(Value("not a payload"));
    EXPECT_EQ(AlertView::top(), nullptr);
    EXPECT_EQ(stored().size(), 1u);
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
}

// The capture starts after launch, so only lines logged for the failure and for the action are
// matched; completed turns true only if the action's completion callback is invoked.
TEST_F(PushMessageTest, RegistrationFailuresAndActionsAreLoggedAndActionsComplete) {
    ASSERT_TRUE(launchToShell());
    platform::LogCapture log;
    Application::shared().deliverRegistrationFailure("no aps-environment");
    bool completed = false;
    Application::shared().deliverAction("ACCEPT_IDENTIFIER", payload("a", "x"), [&] { completed = true; });
    loop().runUntilIdle();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(log.contains("Error: no aps-environment"));
    EXPECT_TRUE(log.contains("ACCEPT_IDENTIFIER is clicked"));
}

}  // namespace
}  // namespace marlevo
