/*
 * Exercises the shared Application against a RecordingDelegate that logs each callback as a string
 * in calls and keeps the arguments and answers the tests set. The ApplicationTest fixture installs
 * that delegate on Application::shared() before each test. Tests then drive launch, life-cycle
 * steps, URL opening and delivery, notification registration, windows and exit, and compare the
 * delegate's log and the application's recorded state with expected values. Tests that need
 * deferred callbacks run the environment's loop until idle before checking.
 */
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

using Calls = std::vector<std::string>;

// Records every delegate callback in order as a short string, so a test can compare the whole
// sequence with one vector equality; arguments the log cannot hold are kept in the fields.
class RecordingDelegate : public ApplicationDelegate {
public:
    Calls calls;
    Value launchOptions;
    // These are the answers openURL and handleOpenURL return; std::nullopt means no answer, which
    // the delivery test uses to make the application fall back to the older method.
    std::optional<bool> openURLAnswer;
    std::optional<bool> handleOpenURLAnswer;
    std::vector<std::uint8_t> token;
    Value payload;

    // Reads the application's state while launch is still in progress, so the launch test checks
    // the state during the callback rather than after it.
    bool didFinishLaunchingWithOptions(Application& application, const Value& options) override {
        calls.push_back("didFinishLaunching");
        launchOptions = options;
        stateAtLaunch = application.applicationState();
        return true;
    }
    void applicationWillResignActive(Application&) override { calls.push_back("willResignActive"); }
    void applicationDidEnterBackground(Application&) override { calls.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(Application&) override { calls.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(Application&) override { calls.push_back("didBecomeActive"); }
    void applicationWillTerminate(Application&) override { calls.push_back("willTerminate"); }
    std::optional<bool> openURL(Application&, const std::string& url, const std::string& source,
                                const Value&) override {
        calls.push_back("openURL " + url + " from " + source);
        return openURLAnswer;
    }
    std::optional<bool> handleOpenURL(Application&, const std::string& url) override {
        calls.push_back("handleOpenURL " + url);
        return handleOpenURLAnswer;
    }
    void didRegisterUserNotificationSettings(Application&,
                                             const UserNotificationSettings& settings) override {
        calls.push_back("didRegisterSettings " + std::to_string(settings.types));
    }
    void didRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                          const std::vector<std::uint8_t>& bytes) override {
        calls.push_back("didRegisterToken");
        token = bytes;
    }
    void didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string& error) override {
        calls.push_back("didFail " + error);
    }
    void didReceiveRemoteNotification(Application&, const Value& received) override {
        calls.push_back("didReceive");
        payload = received;
    }
    void handleActionWithIdentifier(Application&, const std::string& identifier, const Value&,
                                    std::function<void()> completion) override {
        calls.push_back("action " + identifier);
        // Runs the completion at once, so a test can see that the application passed one through.
        completion();
    }

    // Starts as Active, so a launch that never calls didFinishLaunchingWithOptions fails the
    // Inactive check instead of passing by default.
    Application::State stateAtLaunch = Application::State::Active;
};

class ApplicationTest : public testsupport::EnvironmentTest {
protected:
    // Members are initialised in declaration order before this body runs, so application and
    // delegate both exist here, and the delegate is installed before any test code runs.
    ApplicationTest() { application.setDelegate(delegate); }

    Application& application = Application::shared();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}  // namespace

TEST_F(ApplicationTest, IsOnePerEnvironment) {
    EXPECT_EQ(&Application::shared(), &application);
    // The delegate read back must be the very shared_ptr the fixture set, compared by pointer.
    EXPECT_EQ(application.delegate(), delegate);
}

TEST_F(ApplicationTest, LaunchesInactiveThenBecomesActive) {
    const Value options =
        Value::dictionary({{std::string(Application::kLaunchOptionsRemoteNotificationKey),
                            Value::dictionary({{"aps", Value::dictionary({{"alert", "hello"}})}})}});
    // Launch sends didFinishLaunching while the state is Inactive and only then becomes Active,
    // which gives the two-call log and the Inactive state captured during the callback.
    EXPECT_TRUE(application.launch(options));
    EXPECT_EQ(delegate->calls, (Calls{"didFinishLaunching", "didBecomeActive"}));
    EXPECT_EQ(delegate->stateAtLaunch, Application::State::Inactive);
    EXPECT_EQ(delegate->launchOptions, options);
    EXPECT_EQ(application.applicationState(), Application::State::Active);
    // A second launch returns false and sends nothing, so the log stays at its two entries.
    EXPECT_FALSE(application.launch());  // once only
    EXPECT_EQ(delegate->calls.size(), 2u);
}

// Each step clears the log, drives one transition and expects only the callbacks for steps
// actually taken. Repeating a transition sends nothing, and becomeActive from Background is
// ignored. Terminate from Inactive sends only willTerminate and leaves the state Background.
TEST_F(ApplicationTest, LifeCycleDriversSendOnlyTheStepsTaken) {
    struct Step {
        const char* name;
        std::function<void(Application&)> drive;
        Calls calls;
        Application::State state;
    };
    using S = Application::State;
    const Step steps[] = {
        {"to background from active",
         [](Application& a) { a.enterBackground(); },
         {"willResignActive", "didEnterBackground"},
         S::Background},
        {"background again", [](Application& a) { a.enterBackground(); }, {}, S::Background},
        {"become active from background", [](Application& a) { a.becomeActive(); }, {}, S::Background},
        {"to foreground", [](Application& a) { a.enterForeground(); }, {"willEnterForeground"}, S::Inactive},
        {"become active", [](Application& a) { a.becomeActive(); }, {"didBecomeActive"}, S::Active},
        {"resign", [](Application& a) { a.resignActive(); }, {"willResignActive"}, S::Inactive},
        {"resign again", [](Application& a) { a.resignActive(); }, {}, S::Inactive},
        {"foreground while inactive", [](Application& a) { a.enterForeground(); }, {}, S::Inactive},
        {"terminate", [](Application& a) { a.terminate(); }, {"willTerminate"}, S::Background},
    };
    // Launching first puts the application in Active, the starting state the first step assumes.
    application.launch();
    for (const auto& step : steps) {
        // Names the failing step in gtest output, since all steps share the same assertions.
        SCOPED_TRACE(step.name);
        delegate->calls.clear();
        step.drive(application);
        EXPECT_EQ(delegate->calls, step.calls);
        EXPECT_EQ(application.applicationState(), step.state);
    }
}

TEST_F(ApplicationTest, OpenURLGoesThroughTheSchemeAllowList) {
    struct Case {
        const char* url;
        bool opens;
    };
    // Scheme matching ignores case, so the upper-case HTTPS row opens. An empty string, text
    // without a scheme, an empty scheme and a scheme starting with a digit are all refused.
    const Case cases[] = {
        {"http://example.com/a", true},
        {"https://example.com/", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"tel://10086", true},
        {"mailto://someone@example.com", true},
        {"itms-services://?action=download-manifest&url=https://example.com/m.plist", true},
        {"itms-apps://itunes.example.com/app/id1", true},
        {"weixin://app", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"", false},
        {"no scheme here", false},
        {"://missing", false},
        {"1http://digit-first", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // canOpenURL answers like openURL but must record nothing, because openedURLs below has to
        // hold each opened URL exactly once, in case order.
        EXPECT_EQ(application.canOpenURL(c.url), c.opens);
        EXPECT_EQ(application.openURL(c.url), c.opens);
    }
    std::vector<std::string> opened;
    for (const auto& c : cases) {
        if (c.opens) {
            opened.push_back(c.url);
        }
    }
    EXPECT_EQ(application.openedURLs(), opened);
}

TEST_F(ApplicationTest, TheAllowListCanBeChanged) {
    // Replacing the list drops the defaults, so plain http now fails. Entries match regardless of
    // case, so the mixed-case entry admits the lower-case scheme.
    application.setOpenableSchemes({"Weixin", "https"});
    EXPECT_TRUE(application.openURL("weixin://app"));
    EXPECT_TRUE(application.canOpenURL("https://example.com"));
    EXPECT_FALSE(application.openURL("http://example.com"));
    // Only the successful openURL is recorded; the canOpenURL probe and the refused http call
    // leave no entry.
    EXPECT_EQ(application.openedURLs(), (std::vector<std::string>{"weixin://app"}));
}

// deliverOpenURL asks the newer openURL first, and any value it returns, true or false, is final
// after one call. Only std::nullopt falls through to handleOpenURL, making two calls, and nullopt
// from both yields false.
TEST_F(ApplicationTest, DeliveredURLsFallBackToTheOlderDelegateMethod) {
    struct Case {
        const char* name;
        std::optional<bool> newer;
        std::optional<bool> older;
        bool result;
        std::size_t calls;
    };
    const Case cases[] = {
        {"newer answers", true, false, true, 1},
        {"newer refuses", false, true, false, 1},
        {"older answers", std::nullopt, true, true, 2},
        {"nobody answers", std::nullopt, std::nullopt, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        delegate->openURLAnswer = c.newer;
        delegate->handleOpenURLAnswer = c.older;
        EXPECT_EQ(application.deliverOpenURL("wx123://pay", "com.example.wechat"), c.result);
        EXPECT_EQ(delegate->calls.size(), c.calls);
        // In every case the newer method is asked first and receives both the URL and the source
        // string.
        EXPECT_EQ(delegate->calls.front(), "openURL wx123://pay from com.example.wechat");
    }
}

TEST_F(ApplicationTest, KeepsBadgeAndStatusBar) {
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    application.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 3);
    application.setApplicationIconBadgeNumber(0);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);

    // Defaults before any setter: the Default style and a visible bar.
    EXPECT_EQ(application.statusBarStyle(), StatusBarStyle::Default);
    EXPECT_FALSE(application.isStatusBarHidden());
    application.setStatusBarStyle(StatusBarStyle::LightContent);
    application.setStatusBarHidden(true, true);
    EXPECT_EQ(application.statusBarStyle(), StatusBarStyle::LightContent);
    EXPECT_TRUE(application.isStatusBarHidden());
}

// Settings registration answers through the run loop rather than inside the call, while the
// deliveries further down reach the delegate synchronously.
TEST_F(ApplicationTest, RecordsNotificationRegistrationAndAnswersSettingsOnTheNextTurn) {
    UserNotificationAction open{"open", "Open", UserNotificationAction::ActivationMode::Foreground, false,
                                false};
    UserNotificationAction ignore{"ignore", "Ignore", UserNotificationAction::ActivationMode::Background,
                                  true, false};
    const UserNotificationSettings settings{
        UserNotificationTypeBadge | UserNotificationTypeSound | UserNotificationTypeAlert,
        {UserNotificationCategory{"message", {open, ignore}, {open}}}};
    application.registerUserNotificationSettings(settings);
    // Nothing has reached the delegate yet, because the settings answer waits for the next turn of
    // the loop.
    EXPECT_TRUE(delegate->calls.empty());
    environment_.loop().runUntilIdle();
    // The logged number is settings.types, the Badge | Sound | Alert mask, which the test expects
    // to print as 7.
    EXPECT_EQ(delegate->calls, (Calls{"didRegisterSettings 7"}));
    EXPECT_EQ(application.registeredUserNotificationSettings(),
              (std::vector<UserNotificationSettings>{settings}));

    application.registerForRemoteNotifications();
    application.registerForRemoteNotificationTypes(UserNotificationTypeBadge | UserNotificationTypeAlert);
    // Each registration call is recorded in order: the untyped call with false and no types, then
    // the typed call with true and its Badge | Alert mask, expected as 5.
    EXPECT_EQ(application.remoteRegistrations(),
              (std::vector<Application::RemoteRegistration>{{false, UserNotificationTypeNone}, {true, 5}}));

    // Clearing the log isolates the four synchronous deliveries, whose logged order must match the
    // order of the calls.
    delegate->calls.clear();
    application.deliverDeviceToken({0xde, 0xad});
    application.deliverRegistrationFailure("no network");
    application.deliverRemoteNotification(Value::dictionary({{"id", "42"}}));
    bool completed = false;
    application.deliverAction("open", Value::dictionary(), [&] { completed = true; });
    EXPECT_EQ(delegate->calls,
              (Calls{"didRegisterToken", "didFail no network", "didReceive", "action open"}));
    EXPECT_EQ(delegate->token, (std::vector<std::uint8_t>{0xde, 0xad}));
    EXPECT_EQ(delegate->payload, Value::dictionary({{"id", "42"}}));
    EXPECT_TRUE(completed);
}

// The settings answer is queued before the fixture's only pointer to the delegate is reset, and
// then the loop runs. The test expects launch to still succeed, URL delivery to answer false, and
// the action's completion to run even with no delegate to handle it.
TEST_F(ApplicationTest, ADroppedDelegateIsNotCalled) {
    application.registerUserNotificationSettings({});
    delegate.reset();
    environment_.loop().runUntilIdle();
    EXPECT_TRUE(application.launch());
    EXPECT_FALSE(application.deliverOpenURL("http://example.com"));
    bool completed = false;
    application.deliverAction("open", Value(), [&] { completed = true; });
    EXPECT_TRUE(completed);
}

// exitProcess hands the status to the installed hook and also records it in exitStatuses, so the
// test keeps running after the exit call and can check both.
TEST_F(ApplicationTest, ExitGoesThroughTheTerminateHook) {
    std::vector<int> hooked;
    application.setTerminateHook([&](int status) { hooked.push_back(status); });
    application.exitProcess(0);
    EXPECT_EQ(hooked, (std::vector<int>{0}));
    EXPECT_EQ(application.exitStatuses(), (std::vector<int>{0}));
}

// Making a window key moves it to the end of windows() and takes key status from the previous
// window. Releasing the test's last pointer to a window is expected to remove it from the list.
TEST_F(ApplicationTest, KeepsTheWindowsMadeKey) {
    auto first = View::make<Window>(Rect(0, 0, 320, 568));
    auto second = View::make<Window>(Rect(0, 0, 320, 568));
    first->makeKeyAndVisible();
    second->makeKeyAndVisible();
    EXPECT_EQ(application.keyWindow(), second);
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_EQ(application.windows(), (std::vector<std::shared_ptr<Window>>{first, second}));
    first->makeKeyAndVisible();
    EXPECT_EQ(application.keyWindow(), first);
    EXPECT_EQ(application.windows(), (std::vector<std::shared_ptr<Window>>{second, first}));
    second.reset();
    EXPECT_EQ(application.windows(), (std::vector<std::shared_ptr<Window>>{first}));
}

// Only openURL reports a successful open, but both canOpenURL and openURL report a refusal, so the
// refused URL is heard twice and the opened one once.
TEST_F(ApplicationTest, TheUrlObserverHearsOfEachOpenAndEachRefusalOnce) {
    std::vector<std::string> heard;
    application.setURLObserver([&](const std::string& url, bool opened) {
        heard.push_back((opened ? "opened " : "refused ") + url);
    });
    EXPECT_TRUE(application.canOpenURL("https://example.com/a"));
    EXPECT_TRUE(application.openURL("https://example.com/a"));
    EXPECT_FALSE(application.canOpenURL("ftp://example.com/b"));
    EXPECT_FALSE(application.openURL("ftp://example.com/b"));
    EXPECT_EQ(heard, (std::vector<std::string>{"opened https://example.com/a", "refused ftp://example.com/b",
                                               "refused ftp://example.com/b"}));
}
