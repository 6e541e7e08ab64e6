/*
 * Launches the app to its shell and checks the platform services it starts: the analytics events
 * and key, the push client's calls and launch options, the share client's key and connectors, and
 * how opened URLs are routed. It also checks that remote notification registration depends on the
 * reported system version. It checks that a device token is registered while the log shows it only
 * in its tokenForLog form, and that each tab switch reports an end for the page left and a begin
 * for the page shown. Every test starts with launchToShell from LaunchFixture, and later steps
 * read the shared singletons that the launch filled.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/services/PushClient.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Application.h"
#include "src/App/AppDelegate.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "tests/App/LaunchFixture.h"

namespace marlevo {
namespace {

using platform::Analytics;
using platform::Application;
using platform::PushClient;
using platform::ShareClient;
using platform::Value;
using testing::LaunchFixture;

using ServicesAtLaunchTest = LaunchFixture;

TEST_F(ServicesAtLaunchTest, TheLaunchStartsTheServicesWithTheirSettings) {
    // The options carry a URL under the application's launch URL key, so the test can check that
    // the push client is handed these same options unchanged.
    const Value options =
        Value::dictionary({{std::string(Application::kLaunchOptionsURLKey), "https://x.example/"}});
    ASSERT_TRUE(launchToShell(options));
    const platform::ServiceSettings& settings = platform::ServiceSettings::shared();

    // Analytics: started with its key, then a new visit.
    const auto& events = Analytics::shared().events();
    // Only the first two events are pinned, start and then a sent new visit; later events may
    // follow, hence the greater-or-equal check.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Analytics::Event::Kind::Start);
    EXPECT_EQ(events[1].kind, Analytics::Event::Kind::NewVisit);
    EXPECT_TRUE(events[1].sent);
    EXPECT_EQ(Analytics::shared().appKey(), settings.analyticsAppKey);

    // Push: started, asked to re-register, handed the launch options.
    PushClient& push = PushClient::shared();
    EXPECT_EQ(push.accessId(), settings.pushAccessId);
    const std::vector<std::string> expected{std::string(PushClient::kStart),
                                            std::string(PushClient::kSetReregisterCallback),
                                            std::string(PushClient::kHandleLaunching)};
    std::vector<std::string> calls = push.calls();
    // Queries of the unregistered state are removed before the comparison, so the check holds
    // however often that state is asked. The remaining calls must match in this order: start, set
    // the re-register callback, handle the launch.
    std::erase(calls, std::string(PushClient::kIsUnregistered));
    EXPECT_EQ(calls, expected);
    ASSERT_EQ(push.handledLaunchOptions().size(), 1u);
    EXPECT_EQ(push.handledLaunchOptions()[0], options);

    // Share: registered with its key and every connector connected.
    ShareClient& share = ShareClient::shared();
    EXPECT_EQ(share.appKey(), settings.shareAppKey);
    // Each of the three connectors is checked on its own.
    EXPECT_TRUE(share.isConnected(ShareClient::Connector::SinaWeibo));
    EXPECT_TRUE(share.isConnected(ShareClient::Connector::WeChat));
    EXPECT_TRUE(share.isConnected(ShareClient::Connector::QQ));

    // URLs the app is opened with go to the share client.
    EXPECT_TRUE(Application::shared().deliverOpenURL(settings.weChatAppId + "://oauth?code=1"));
    EXPECT_FALSE(Application::shared().deliverOpenURL("other://x", "com.other.app"));
    EXPECT_EQ(share.openedUrls().size(), 2u);
}

TEST_F(ServicesAtLaunchTest, RemoteNotificationsAreRegisteredByOsVersion) {
    // Each case gives a system version string and the registration the app should make for it:
    // settings with a category, the older by-types call, or nothing.
    struct Case {
        const char* version;
        bool unregistered;
        bool settings;  // the notification settings with their category
        bool legacy;    // the registration by types of older systems
    };
    // 8.0, 8.0.2 and 10.3 expect the settings registration and 7.1 expects the older call. The 9.0
    // case has the push client report itself unregistered and expects no registration of either
    // kind.
    const Case cases[] = {
        {"7.1", false, false, true},  {"8.0", false, true, false}, {"8.0.2", false, true, false},
        {"10.3", false, true, false}, {"9.0", true, false, false},
    };
    ASSERT_TRUE(launchToShell());
    Application& application = Application::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        platform::AppEnvironment::current().device().systemVersion = c.version;
        PushClient::shared().setUnregistered(c.unregistered);
        // The counts are taken before each trigger, so each case is judged by the entries it added
        // and not by the totals left by earlier cases.
        const std::size_t settingsBefore = application.registeredUserNotificationSettings().size();
        const std::size_t remoteBefore = application.remoteRegistrations().size();
        PushClient::shared().triggerReregistration();
        // Reregistration is handled through the run loop, so the loop runs until idle before the
        // counts are read.
        loop().runUntilIdle();

        const auto& settings = application.registeredUserNotificationSettings();
        const auto& remote = application.remoteRegistrations();
        EXPECT_EQ(settings.size(), settingsBefore + (c.settings ? 1 : 0));
        // A settings registration is also expected to add one remote registration, so the remote
        // count grows by one whenever either kind applies.
        EXPECT_EQ(remote.size(), remoteBefore + (c.settings || c.legacy ? 1 : 0));
        const std::uint32_t types = platform::UserNotificationTypeBadge |
                                    platform::UserNotificationTypeSound | platform::UserNotificationTypeAlert;
        if (c.settings) {
            const platform::UserNotificationSettings& registered = settings.back();
            EXPECT_EQ(registered.types, types);
            ASSERT_EQ(registered.categories.size(), 1u);
            const platform::UserNotificationCategory& category = registered.categories[0];
            EXPECT_EQ(category.identifier, "INVITE_CATEGORY");
            platform::UserNotificationAction accept;
            accept.identifier = "ACCEPT_IDENTIFIER";
            accept.title = "Accept";
            accept.activationMode = platform::UserNotificationAction::ActivationMode::Foreground;
            // The accept action is built field by field and compared whole, so another identifier,
            // title or activation mode, or an extra action, fails the check.
            EXPECT_EQ(category.defaultActions, std::vector<platform::UserNotificationAction>{accept});
            EXPECT_EQ(category.minimalActions, std::vector<platform::UserNotificationAction>{accept});
            EXPECT_FALSE(remote.back().legacyTypes);
        }
        if (c.legacy) {
            EXPECT_TRUE(remote.back().legacyTypes);
            EXPECT_EQ(remote.back().types, types);
        }
    }
}

TEST_F(ServicesAtLaunchTest, TheDeviceTokenIsRegisteredAndOnlyItsStartLogged) {
    ASSERT_TRUE(launchToShell());
    std::vector<std::uint8_t> token;
    // The 32 bytes run from 0xa0 to 0xbf. That gives a token whose text form can be searched for
    // in the log.
    for (std::uint8_t i = 0; i < 32; ++i) {
        token.push_back(static_cast<std::uint8_t>(0xa0 + i));
    }
    const std::string text = PushClient::shared().deviceTokenToString(token);
    // Capture begins just before delivery, so only messages logged from the registration onward
    // are searched.
    platform::LogCapture log;
    Application::shared().deliverDeviceToken(token);
    loop().runUntilIdle();
    ASSERT_EQ(PushClient::shared().registeredTokens(), std::vector<std::string>{text});
    EXPECT_TRUE(log.contains("deviceTokenStr is " + PushClient::tokenForLog(text)));
    // The full token text must appear nowhere in the captured log.
    EXPECT_FALSE(log.contains(text));

    // Every push that arrives goes to the push client as well.
    const Value payload = Value::dictionary({{"aps", Value::dictionary({{"alert", "x"}})}});
    Application::shared().deliverRemoteNotification(payload);
    EXPECT_EQ(PushClient::shared().receivedPayloads(), std::vector<Value>{payload});
}

TEST_F(ServicesAtLaunchTest, EachTabRootReportsItsPageView) {
    ASSERT_TRUE(launchToShell());
    Analytics& analytics = Analytics::shared();
    // Right after launch, the first tab's root is the only open page view.
    EXPECT_EQ(analytics.openPageViews(), std::vector<std::string>{"首页-[HomeViewController]"});
    const char* labels[] = {"首页-[HomeViewController]", "资讯首页-[NewsViewController]",
                            "应用-[AppViewController]", "我的-[AdministrateViewController]"};
    // The order 1, 2, 3, 0 visits every tab and returns to the first, so each switch leaves a
    // different page. The label of the page being left is read from currentCtrlIndex before the
    // switch.
    for (int tab : {1, 2, 3, 0}) {
        SCOPED_TRACE(tab);
        // Clearing the events at each step leaves only this switch's end and begin pair to
        // compare.
        analytics.clearEvents();
        const std::string leaving = labels[delegate_->currentCtrlIndex()];
        delegate_->filterView()->setSelectedIndex(tab);
        loop().runUntilIdle();
        EXPECT_EQ(analytics.pageViews(),
                  (std::vector<std::string>{"end " + leaving, std::string("begin ") + labels[tab]}));
    }
}

}  // namespace
}  // namespace marlevo
