/*
 * Runs the app's life cycle, URL opening and notification plumbing as a state machine that calls
 * back into a weakly held delegate. Life-cycle drivers check the current State and send only the
 * callbacks for the steps they take. URL opening checks a scheme allow-list and records what it
 * opens; exitProcess ends the process through a hook that tests can replace. Delivery methods pass
 * system events straight to the delegate.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

const std::set<std::string>& defaultOpenableSchemes() {
    static const std::set<std::string> schemes{"http",   "https",         "tel",
                                               "mailto", "itms-services", "itms-apps"};
    return schemes;
}

// Casting to unsigned char keeps std::tolower defined for bytes above 127.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

Application::Application() : openableSchemes_(defaultOpenableSchemes()) {}

Application::~Application() = default;

Application& Application::shared() {
    return AppEnvironment::current().singleton<Application>();
}

bool Application::launch(const Value& options) {
    if (launched_) {
        Log::warning("Application: launched twice; ignored");
        return false;
    }
    launched_ = true;
    // A launch always starts from Inactive, so the becomeActive below always goes to Active and
    // sends didBecomeActive.
    state_ = State::Inactive;
    // Writes a kill interrupted in an earlier run left their temporary files behind.
    Files::removeTemporaryLeftovers(AppEnvironment::current().home());
    bool result = true;
    if (auto delegate = this->delegate()) {
        result = delegate->didFinishLaunchingWithOptions(*this, options);
    }
    // Runs whatever the delegate answered; the answer is only passed back to the caller.
    becomeActive();
    return result;
}

void Application::resignActive() {
    if (state_ != State::Active) {
        return;
    }
    state_ = State::Inactive;
    if (auto delegate = this->delegate()) {
        delegate->applicationWillResignActive(*this);
    }
}

void Application::enterBackground() {
    // From Active this first sends willResignActive and then didEnterBackground; from Inactive
    // only the second; from Background neither.
    resignActive();
    if (state_ == State::Background) {
        return;
    }
    state_ = State::Background;
    if (auto delegate = this->delegate()) {
        delegate->applicationDidEnterBackground(*this);
    }
}

void Application::enterForeground() {
    if (state_ != State::Background) {
        return;
    }
    // Stops at Inactive; becomeActive has to be called to reach Active.
    state_ = State::Inactive;
    if (auto delegate = this->delegate()) {
        delegate->applicationWillEnterForeground(*this);
    }
}

void Application::becomeActive() {
    if (state_ != State::Inactive) {
        return;
    }
    state_ = State::Active;
    if (auto delegate = this->delegate()) {
        delegate->applicationDidBecomeActive(*this);
    }
}

void Application::terminate() {
    if (auto delegate = this->delegate()) {
        delegate->applicationWillTerminate(*this);
    }
    // Goes straight to Background with no resign or background callbacks, and it is not guarded,
    // so each call tells the delegate again.
    state_ = State::Background;
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const Value& annotation) {
    auto delegate = this->delegate();
    if (!delegate) {
        return false;
    }
    // An explicit false from the newer method is final; only an unanswered call falls back to
    // handleOpenURL.
    if (auto answer = delegate->openURL(*this, url, sourceApplication, annotation)) {
        return *answer;
    }
    return delegate->handleOpenURL(*this, url).value_or(false);
}

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> alive;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) {
            alive.push_back(window);
        }
    }
    return alive;
}

void Application::makeKeyWindow(const std::shared_ptr<Window>& window) {
    if (!window) {
        return;
    }
    // Removes dead entries and any earlier entry for this window, so each window appears once and
    // the latest key window is last.
    std::erase_if(windows_, [&window](const std::weak_ptr<Window>& weak) {
        auto known = weak.lock();
        return !known || known == window;
    });
    windows_.push_back(window);
    keyWindow_ = window;
}

bool Application::canOpenURL(const std::string& url) const {
    const std::string scheme = Url::scheme(url);
    // A URL with no scheme is always refused; an empty allow-list refuses everything.
    const bool opens = !scheme.empty() && openableSchemes_.contains(scheme);
    if (!opens && urlObserver_) {
        urlObserver_(url, false);
    }
    return opens;
}

bool Application::openURL(const std::string& url) {
    // A refusal has already been told to the observer by canOpenURL, so it hears about it once.
    if (!canOpenURL(url)) {
        Log::info("Application: not opening a URL with a scheme off the allow-list");
        return false;
    }
    openedURLs_.push_back(url);
    if (urlObserver_) {
        urlObserver_(url, true);
    }
    return true;
}

void Application::setOpenableSchemes(const std::set<std::string>& schemes) {
    // Replaces the whole list; the defaults are not kept.
    openableSchemes_.clear();
    for (const auto& scheme : schemes) {
        openableSchemes_.insert(lowercase(scheme));
    }
}

void Application::setStatusBarStyle(StatusBarStyle style, bool /*animated*/) {
    statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, bool /*animated*/) {
    statusBarHidden_ = hidden;
}

void Application::registerUserNotificationSettings(const UserNotificationSettings& settings) {
    // Recorded even without an environment, but then no delegate callback is sent.
    registeredSettings_.push_back(settings);
    if (!AppEnvironment::exists()) {
        return;
    }
    AppEnvironment::current().mainLoop().post(bindWeak(this, [settings](Application& self) {
        // The delegate is looked up when the posted task runs, so one set after registering still
        // hears about it.
        if (auto delegate = self.delegate()) {
            delegate->didRegisterUserNotificationSettings(self, settings);
        }
    }));
}

void Application::registerForRemoteNotifications() {
    remoteRegistrations_.push_back(RemoteRegistration{false, UserNotificationTypeNone});
}

void Application::registerForRemoteNotificationTypes(std::uint32_t types) {
    remoteRegistrations_.push_back(RemoteRegistration{true, types});
}

void Application::deliverDeviceToken(const std::vector<std::uint8_t>& token) {
    if (auto delegate = this->delegate()) {
        delegate->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
    }
}

void Application::deliverRegistrationFailure(const std::string& error) {
    if (auto delegate = this->delegate()) {
        delegate->didFailToRegisterForRemoteNotificationsWithError(*this, error);
    }
}

void Application::deliverRemoteNotification(const Value& payload) {
    if (auto delegate = this->delegate()) {
        delegate->didReceiveRemoteNotification(*this, payload);
    }
}

void Application::deliverAction(const std::string& identifier, const Value& payload,
                                std::function<void()> completion) {
    if (auto delegate = this->delegate()) {
        delegate->handleActionWithIdentifier(*this, identifier, payload, std::move(completion));
    } else if (completion) {
        completion();
    }
}

void Application::exitProcess(int status) {
    // Recorded before the hook runs, so a test hook sees the status already listed.
    exitStatuses_.push_back(status);
    if (terminateHook_) {
        terminateHook_(status);
        return;
    }
    std::exit(status);
}

}  // namespace platform
