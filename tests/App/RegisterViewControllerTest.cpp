/*
 * Tests the splash screen, which registers the device, and the login with a saved account made at
 * launch. The layout test builds the splash directly, with the screen height and system version
 * set for each case. The other tests launch the whole client through LaunchFixture, script replies
 * on the device and account paths, and check the recorded requests, the alerts and HUD shown, and
 * the state held in ManagerGlobeUntil. The retry test relies on queued replies being served in the
 * order queued, one for each registration request.
 */
#include "src/App/RegisterViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"
#include "src/App/AppDelegate.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "tests/App/LaunchFixture.h"

namespace marlevo {
namespace {

using platform::AlertView;
using platform::ReachabilityStatus;
using platform::Value;
using testing::countOperation;
using testing::json;
using testing::LaunchFixture;
using testsupport::FixtureReply;

// dynamic_pointer_cast yields nullptr when the window's root is some other controller, so callers
// check the result before using it.
std::shared_ptr<RegisterViewController> splashOf(const AppDelegate& delegate) {
    return std::dynamic_pointer_cast<RegisterViewController>(delegate.window()->rootViewController());
}

// ---------------------------------------------------------------------------------------------
// Layout

using RegisterLayoutTest = testsupport::EnvironmentTest;

// Height 568 picks the tall launch image and 480 the plain one. The spinner sits 80 points above
// the bottom at the horizontal centre (488 = 568 - 80, 400 = 480 - 80). Version 6.1 moves the
// image up by 20 points; 8.4 leaves it at the origin.
TEST_F(RegisterLayoutTest, TheLaunchImageAndSpinnerFollowTheScreenAndTheOsVersion) {
    struct Case {
        double height;
        const char* version;
        const char* image;
        platform::Rect frame;
        platform::Point spinner;
    };
    const Case cases[] = {
        {568, "8.4", "Default-568@2x", {0, 0, 320, 568}, {160, 488}},
        {480, "8.4", "Default", {0, 0, 320, 480}, {160, 400}},
        {568, "6.1", "Default-568@2x", {0, -20, 320, 568}, {160, 488}},
        {480, "6.1", "Default", {0, -20, 320, 480}, {160, 400}},
    };
    for (const Case& c : cases) {
        // Names the case in any failure, since all four cases run in one test body.
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.height));
        platform::DeviceInfo& device = platform::AppEnvironment::current().device();
        device.screenHeight = c.height;
        device.systemVersion = c.version;
        // A fresh splash for each case, made after the device values are set; view() loads it, so
        // the frames reflect that case.
        auto splash = platform::ViewController::make<RegisterViewController>();
        splash->view();
        ASSERT_NE(splash->launchImageView(), nullptr);
        EXPECT_EQ(splash->launchImageView()->frame(), c.frame);
        ASSERT_TRUE(splash->launchImageView()->image().has_value());
        EXPECT_EQ(splash->launchImageView()->image()->name(), c.image);
        EXPECT_EQ(splash->activity()->center(), c.spinner);
        EXPECT_EQ(splash->activity()->style(), platform::ActivityIndicatorStyle::White);
        // The spinner lies above the image and hides while stopped.
        EXPECT_EQ(splash->view()->subviews().back(), splash->activity());
        EXPECT_TRUE(splash->activity()->isHidden());
        EXPECT_FALSE(splash->shouldAutorotate());
        EXPECT_EQ(splash->supportedInterfaceOrientations(), 26);
    }
}

// ---------------------------------------------------------------------------------------------
// Registration

using RegisterTest = LaunchFixture;

// Ten refusals are queued ahead of the scripted success: a server error, a missing, empty,
// non-text or overlong signature, a top-level array, and nonzero states. A refusal that carries
// MSG shows it before the retry text ("忙" gives "忙,请重试"); one without MSG shows only "请重试". The
// shell comes up only after the tenth retry, with the later signature.
TEST_F(RegisterTest, EveryFailedRegistrationOffersARetryUntilOneSucceeds) {
    struct Case {
        FixtureReply reply;
        const char* text;
    };
    const Case cases[] = {
        {FixtureReply(500, "text/html", "{}"), "注册服务失败,请重试"},
        {json(R"({"STATE":0,"SIGNATURE":""})"), "注册服务失败,请重试"},
        {json(R"({"STATE":0})"), "注册服务失败,请重试"},
        {json(R"({"STATE":0,"SIGNATURE":12})"), "注册服务失败,请重试"},
        // A signature longer than 1024 bytes would be sent with every request: refused.
        {json(R"({"STATE":0,"SIGNATURE":")" + std::string(1025, 's') + R"("})"), "注册服务失败,请重试"},
        {json(R"([{"STATE":0,"SIGNATURE":"sig"}])"), "注册服务失败,请重试"},
        {json(R"({"STATE":1,"MSG":"设备未登记"})"), "设备未登记,请重试"},
        {json(R"({"STATE":"2","MSG":"稍后"})"), "稍后,请重试"},
        {json(R"({"STATE":1})"), "请重试"},
        {json(R"({"STATE":"busy","MSG":"忙"})"), "忙,请重试"},
    };
    for (const Case& c : cases) {
        server_.queueReply(testing::kDevicePath, "MT1001", c.reply);
    }
    scriptRegistration("sig-after-retries");
    scriptUpToDate();
    ASSERT_TRUE(launch());
    auto splash = splashOf(*delegate_);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->activity()->isAnimating());

    std::shared_ptr<AlertView> previous;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text + std::string(" (case ") + std::to_string(i) + ")");
        // Comparing with the previous alert keeps the wait from returning at once on the alert
        // just answered.
        ASSERT_TRUE(runUntil([&] { return AlertView::top() != nullptr && AlertView::top() != previous; }));
        auto alert = AlertView::top();
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->message(), cases[i].text);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
        EXPECT_FALSE(splash->activity()->isAnimating());
        EXPECT_FALSE(ManagerGlobeUntil::sharedManager().signature().has_value());
        // Exactly i+1 requests shows that each alert follows its own request and that nothing is
        // resent before the button is pressed.
        EXPECT_EQ(server_.requestCount(testing::kDevicePath), i + 1);
        // The button registers again.
        ASSERT_TRUE(alert->pressButton("确定"));
        EXPECT_TRUE(splash->activity()->isAnimating());
        previous = alert;
    }
    ASSERT_TRUE(runUntilShell());
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().signature(), "sig-after-retries");
    EXPECT_EQ(AlertView::top(), nullptr);
}

// Presenting and dismissing a screen over the splash makes it appear again while the first
// registration is still held. A single MT1001 request at the end shows that appearing again does
// not register a second time.
TEST_F(RegisterTest, TheSplashRegistersOnceEvenWhenItComesOnScreenAgain) {
    scriptRegistration();
    scriptUpToDate();
    server_.holdReplies();
    ASSERT_TRUE(launch());
    ASSERT_TRUE(server_.waitForRequests(loop(), 1));
    // A screen presented over the splash and dismissed: the splash appears again.
    auto splash = splashOf(*delegate_);
    splash->presentViewController(platform::ViewController::make<platform::ViewController>(), false);
    splash->dismissViewController(false);
    loop().runUntilIdle();
    server_.releaseReplies();
    ASSERT_TRUE(runUntilShell());
    EXPECT_EQ(countOperation(server_, testing::kDevicePath, "MT1001"), 1u);
}

// ---------------------------------------------------------------------------------------------
// Launch login

using LaunchLoginTest = LaunchFixture;

// The login uses the last of the two saved accounts. The recorded form must hold only the adapter,
// that account's phone and password, and the signature from registration.
TEST_F(LaunchLoginTest, TheLastSavedAccountLogsInAndItsTokenAndNumberAreKept) {
    ASSERT_TRUE(saveAccounts({{"13800000001", "pw-one"}, {"13800000002", "pw-two"}}));
    server_.reply(testing::kAccountPath, "KVR2102", json(R"({"STATE":0,"TOKEN":"tok-9","MSG":"ok"})"));
    ASSERT_TRUE(launchToShell());

    ASSERT_EQ(server_.requestCount(testing::kAccountPath), 1u);
    const testsupport::RecordedRequest login = server_.requests(testing::kAccountPath).front();
    EXPECT_EQ(login.form, (std::map<std::string, std::string>{{"ADAPTER", "KVR2102"},
                                                              {"PHONE", "13800000002"},
                                                              {"PASSWORD", "pw-two"},
                                                              {"SIGNATURE", "sig-1"}}));
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    EXPECT_EQ(state.token(), "tok-9");
    EXPECT_EQ(state.phoneNumber(), "13800000002");
    // The flag and the saved accounts stay as they were.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"));
    EXPECT_EQ(RegisterViewController::getOldDataArrayfromKeychain().size(), 2u);
}

// A login reply that leaves the user logged out, with the HUD text that reply should show, if any.
struct RefusedLogin {
    const char* name;
    FixtureReply reply;
    const char* hudText;  // nullptr: no text shown
};

class RefusedLaunchLoginTest : public LaunchFixture, public ::testing::WithParamInterface<RefusedLogin> {};

// Every reply sends one login and keeps no token or phone, with auto-login left on. Only a refusal
// carrying MSG shows a HUD, and it must be the window's last subview so it is drawn above the
// shell.
TEST_P(RefusedLaunchLoginTest, TheLaunchGoesOnLoggedOut) {
    ASSERT_TRUE(saveAccounts({{"13800000002", "pw-two"}}));
    server_.reply(testing::kAccountPath, "KVR2102", GetParam().reply);
    ASSERT_TRUE(launchToShell());

    EXPECT_EQ(server_.requestCount(testing::kAccountPath), 1u);
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    EXPECT_FALSE(state.token().has_value());
    EXPECT_FALSE(state.phoneNumber().has_value());
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("APP_ISAUTOLOGIN"));
    // The refusal's text stays readable over the shell.
    auto hud = platform::ProgressHUD::HUDForView(*delegate_->window());
    if (GetParam().hudText != nullptr) {
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->detailsLabelText(), GetParam().hudText);
        // Above the tab bar and the tab, not hidden under them.
        EXPECT_EQ(delegate_->window()->subviews().back(), hud);
    } else {
        EXPECT_EQ(hud, nullptr);
    }
}

// The final lambda gives each case its name in the test name, for example
// Replies/RefusedLaunchLoginTest.TheLaunchGoesOnLoggedOut/NoToken.
INSTANTIATE_TEST_SUITE_P(
    Replies, RefusedLaunchLoginTest,
    ::testing::Values(RefusedLogin{"Refused", json(R"({"STATE":1,"MSG":"密码错误"})"), "密码错误"},
                      RefusedLogin{"EmptyToken", json(R"({"STATE":0,"TOKEN":""})"), nullptr},
                      RefusedLogin{"NoToken", json(R"({"STATE":0})"), nullptr},
                      RefusedLogin{"TokenNotText", json(R"({"STATE":0,"TOKEN":7})"), nullptr},
                      RefusedLogin{"TokenOver1024Bytes",
                                   json(R"({"STATE":0,"TOKEN":")" + std::string(1025, 't') + R"("})"),
                                   nullptr},
                      RefusedLogin{"NotADictionary", json(R"(["TOKEN"])"), nullptr},
                      RefusedLogin{"ServerError", FixtureReply(500, "text/html"), nullptr}),
    [](const ::testing::TestParamInfo<RefusedLogin>& tested) { return std::string(tested.param.name); });

struct Accounts {
    const char* name;
    std::optional<Value> item;  // the keychain item; none: no item at all
};

class NoUsableAccountTest : public LaunchFixture, public ::testing::WithParamInterface<Accounts> {};

// Auto-login is on, yet when there is no item or no usable last entry, no login request is sent
// and no token is set.
TEST_P(NoUsableAccountTest, TheShellComesUpLoggedOutWithoutALogin) {
    platform::UserDefaults::standard().setBool("APP_ISAUTOLOGIN", true);
    if (GetParam().item) {
        ASSERT_TRUE(SaveDataInKeychain::save("com.kvr.app.username", *GetParam().item));
    }
    ASSERT_TRUE(launchToShell());
    EXPECT_EQ(server_.requestCount(testing::kAccountPath), 0u);
    EXPECT_FALSE(ManagerGlobeUntil::sharedManager().token().has_value());
}

// Puts the list under the same key the item is saved under.
Value accountsItem(Value list) {
    return Value::dictionary({{"com.kvr.app.username", std::move(list)}});
}

INSTANTIATE_TEST_SUITE_P(
    Keychain, NoUsableAccountTest,
    ::testing::Values(Accounts{"NoItem", std::nullopt}, Accounts{"EmptyList", accountsItem(Value::array())},
                      Accounts{"NotAList", accountsItem(Value("13800000001"))},
                      // Only the last entry counts, and it has no password.
                      Accounts{"LastWithoutPassword",
                               accountsItem(Value::array({Value::dictionary({{"LOGIN_ACCOUNT", "1"},
                                                                             {"LOGIN_PASSWORD", "p"}}),
                                                          Value::dictionary({{"LOGIN_ACCOUNT", "2"}})}))},
                      Accounts{"LastWithEmptyAccount",
                               accountsItem(Value::array({Value::dictionary({{"LOGIN_ACCOUNT", ""},
                                                                             {"LOGIN_PASSWORD", "p"}})}))}),
    [](const ::testing::TestParamInfo<Accounts>& tested) { return std::string(tested.param.name); });

// With the network status Unknown, the device requests still go out (MT1001 first, MT1002 later),
// but the login is never sent, so the shell comes up logged out.
TEST_F(LaunchLoginTest, WithTheNetworkNotYetKnownTheLaunchGoesOnLoggedOut) {
    ASSERT_TRUE(saveAccounts({{"13800000002", "pw-two"}}));
    server_.reply(testing::kAccountPath, "KVR2102", json(R"({"STATE":0,"TOKEN":"tok"})"));
    scriptRegistration();
    scriptUpToDate();
    ASSERT_TRUE(launch(Value(), ReachabilityStatus::Unknown));
    ASSERT_TRUE(runUntilShell());
    // The device requests do not wait for the network; the login cannot be sent.
    EXPECT_EQ(server_.requests(testing::kDevicePath).front().field("ADAPTER"), "MT1001");
    EXPECT_EQ(server_.requestCount(testing::kAccountPath), 0u);
    EXPECT_FALSE(ManagerGlobeUntil::sharedManager().token().has_value());
    ASSERT_TRUE(runUntil([&] { return server_.requestCount(testing::kDevicePath) == 2; }));
    EXPECT_EQ(server_.requests(testing::kDevicePath).back().field("ADAPTER"), "MT1002");
}

}  // namespace
}  // namespace marlevo
