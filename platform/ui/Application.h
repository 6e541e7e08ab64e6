#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/StatusBarStyle.h"
#include "platform/ui/UserNotificationSettings.h"

namespace platform {

class ApplicationDelegate;
class Window;

// The running app: its delegate, life-cycle state, windows, status bar, badge, URL opening and
// notification registration. One per app environment (Application::shared()); tests drive it with
// the life-cycle and delivery methods below.
//
// The delegate is not owned: whoever makes it (the start-up code, a test) keeps it alive.
//
// openURL never runs anything: it records a URL whose scheme is on the allow-list and answers
// whether it did. exitProcess goes through a terminate hook that tests replace.
class Application : public std::enable_shared_from_this<Application> {
public:
    enum class State { Active, Inactive, Background };

    // Launch-option keys.
    static constexpr std::string_view kLaunchOptionsRemoteNotificationKey = "remoteNotification";
    static constexpr std::string_view kLaunchOptionsURLKey = "url";
    static constexpr std::string_view kLaunchOptionsSourceApplicationKey = "sourceApplication";

    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The current environment's application, made on first use.
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<ApplicationDelegate>& delegate) { delegate_ = delegate; }

    // Life cycle. launch tells the delegate it finished launching with the options (a dictionary, or
    // null), then makes the app active. The other drivers move between the states the way the
    // system does, sending only the callbacks of the steps actually taken: resignActive (active ->
    // inactive), enterBackground (-> inactive -> background), enterForeground (background ->
    // inactive), becomeActive (inactive -> active); terminate tells the delegate the app ends.
    bool launch(const Value& options = Value());
    bool isLaunched() const { return launched_; }
    State applicationState() const { return state_; }
    void resignActive();
    void enterBackground();
    void enterForeground();
    void becomeActive();
    void terminate();

    // The system hands the app a URL: the delegate's openURL, or its older handleOpenURL when the
    // newer one is not answered. False when neither answers.
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication = {},
                        const Value& annotation = Value());

    // Windows. A window that is made key and visible joins the list and becomes the key window.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    std::vector<std::shared_ptr<Window>> windows() const;
    void makeKeyWindow(const std::shared_ptr<Window>& window);

    // Opening URLs through the scheme allow-list. canOpenURL answering no and openURL, opened or
    // refused, are told to the URL observer.
    bool canOpenURL(const std::string& url) const;
    bool openURL(const std::string& url);
    // Told of each URL the app has opened (true) or that was refused (false); one at a time.
    using URLObserver = std::function<void(const std::string& url, bool opened)>;
    void setURLObserver(URLObserver observer) { urlObserver_ = std::move(observer); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }
    const std::set<std::string>& openableSchemes() const { return openableSchemes_; }
    // Schemes are compared without regard to case.
    void setOpenableSchemes(const std::set<std::string>& schemes);

    int applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(int number) { badgeNumber_ = number; }

    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);

    // Notification registration. Registering settings records them and tells the delegate on the
    // next loop turn, as the system does; the token or the failure comes from the deliver methods.
    void registerUserNotificationSettings(const UserNotificationSettings& settings);
    const std::vector<UserNotificationSettings>& registeredUserNotificationSettings() const {
        return registeredSettings_;
    }
    struct RemoteRegistration {
        bool legacyTypes = false;  // true for registerForRemoteNotificationTypes
        std::uint32_t types = UserNotificationTypeNone;
        bool operator==(const RemoteRegistration&) const = default;
    };
    void registerForRemoteNotifications();
    void registerForRemoteNotificationTypes(std::uint32_t types);
    const std::vector<RemoteRegistration>& remoteRegistrations() const { return remoteRegistrations_; }
    void deliverDeviceToken(const std::vector<std::uint8_t>& token);
    void deliverRegistrationFailure(const std::string& error);
    void deliverRemoteNotification(const Value& payload);
    void deliverAction(const std::string& identifier, const Value& payload,
                       std::function<void()> completion = {});

    // Ends the process through the terminate hook (std::exit by default). Statuses are recorded.
    void exitProcess(int status);
    void setTerminateHook(std::function<void(int)> hook) { terminateHook_ = std::move(hook); }
    const std::vector<int>& exitStatuses() const { return exitStatuses_; }

private:
    std::weak_ptr<ApplicationDelegate> delegate_;
    bool launched_ = false;
    State state_ = State::Inactive;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::weak_ptr<Window>> windows_;
    std::set<std::string> openableSchemes_;
    std::vector<std::string> openedURLs_;
    URLObserver urlObserver_;
    int badgeNumber_ = 0;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    std::vector<UserNotificationSettings> registeredSettings_;
    std::vector<RemoteRegistration> remoteRegistrations_;
    std::function<void(int)> terminateHook_;
    std::vector<int> exitStatuses_;
};

}  // namespace platform
