/*
 * Runs the app's launch and life cycle as the platform's application delegate.
 * didFinishLaunchingWithOptions starts logging, services and the share and push clients, then
 * shows a window with a registration screen. The "APP_REGISTER_OK" notification then builds the
 * shell once: one swipe-back navigation controller per tab screen, and a bottom tab bar laid on
 * the window whose selections swap the window's root while keeping the bar on top. window_,
 * filterView_, controllers_ and currentCtrlIndex_ are the state these steps share, and a non-empty
 * controllers_ (isShellBuilt) blocks a second build and lets pushed messages be presented. The
 * update check and pushed messages are handed to updatePrompt_ and pushInbox_, and alert answers
 * are routed to them by tag.
 */
#include "src/App/AppDelegate.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Analytics.h"
#include "platform/services/PushClient.h"
#include "platform/services/ServiceSettings.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBarAppearance.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/Window.h"
#include "src/App/RegisterViewController.h"
#include "src/App/ScreenClasses.h"
#include "src/App/TabScreens.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/UrlConfig.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/ImageViewForScrollView.h"
#include "src/UI/Base/ScreenNavigator.h"

namespace marlevo {

using platform::Application;
using platform::Log;
using platform::Value;

namespace {

// Navigation bars.
constexpr int kFlatBarsMajorVersion = 7;
constexpr char kBarTitleFont[] = "Helvetica";
constexpr char kBarTitleFontBold[] = "Helvetica-Bold";
constexpr double kBarTitleFontSize = 19;
constexpr char kBarImage[] = "Nav_bgIMG";
constexpr char kBarImageFlat[] = "Nav_bgIMG_ios7";

// The tab bar.
constexpr const char* kTabTitles[] = {"首页", "资讯", "应用", "我的"};
constexpr const char* kTabIcons[] = {"home", "news", "yingyong", "user"};
constexpr const char* kTabSelectedIcons[] = {"home_select", "news_select", "yingyong_choose", "user_select"};
constexpr char kTabBarBackground[] = "bottom_bg";
constexpr char kTabTitleColor[] = "454444";
constexpr char kTabTitleSelectedColor[] = "316cbc";
constexpr char kTabTitleFont[] = "Helvetica-Bold";
constexpr double kTabTitleFontSize = 11;
constexpr double kTabTitleInsetTop = 18;

// The share connectors' client classes.
constexpr char kWeChatApiClass[] = "WXApi";
constexpr char kQQApiClass[] = "QQApiInterface";
constexpr char kQQOAuthClass[] = "TencentOAuth";

// Pushed messages.
constexpr char kAcceptIdentifier[] = "ACCEPT_IDENTIFIER";
constexpr char kAcceptTitle[] = "Accept";
constexpr char kInviteCategory[] = "INVITE_CATEGORY";
constexpr double kCategoryRegistrationVersion = 8.0;
constexpr std::uint32_t kPushTypes = platform::UserNotificationTypeBadge |
                                     platform::UserNotificationTypeSound |
                                     platform::UserNotificationTypeAlert;

// The images of the names; fewer when one is missing (the bar then shows no icons).
std::vector<platform::Picture> pictures(const char* const (&names)[4]) {
    std::vector<platform::Picture> found;
    for (const char* name : names) {
        if (auto picture = platform::Picture::named(name)) {
            found.push_back(*picture);
        }
    }
    return found;
}

platform::NotificationCenter& notificationCenter() {
    return platform::AppEnvironment::current().notificationCenter();
}

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::currentAppDelegate() {
    // dynamic_pointer_cast shares ownership with the application's delegate pointer, so a held
    // result keeps the delegate alive.
    return std::dynamic_pointer_cast<AppDelegate>(Application::shared().delegate());
}

// The inbox gets a callback rather than a presenter, so it asks for the presenting screen each
// time it needs one and gets nullptr until the shell is built.
AppDelegate::AppDelegate() : pushInbox_([this] { return messagePresenter(); }) {}

// Launch ---------------------------------------------------------------------------------------

bool AppDelegate::didFinishLaunchingWithOptions(Application& application, const Value& options) {
    ScreenClasses::registerAll(platform::ScreenRegistry::shared());
    ScreenClasses::registerOpeners(ScreenNavigator::shared());
    // Clears the icon's badge on every launch; didReceiveRemoteNotification clears it again for
    // each message that arrives while running.
    application.setApplicationIconBadgeNumber(0);
    ManagerHttpBase::sharedManager().managerReachability();
    // The system and console loggers are added before the base-URL check, so the error logged when
    // that check fails reaches both.
    Log::addSystemLogger(platform::AppEnvironment::current().bundle().executableName);
    Log::addConsoleLogger();
    // Without a base URL, launch stops here and returns false: the analytics, share and push
    // services are not started, no observers are added and no window is made.
    if (!UrlConfig::baseUrl()) {
        Log::error(std::string("start-up stopped: ") + protocol::kUrlConfigName + "." +
                   protocol::kUrlConfigType + " has no usable " + protocol::kConfigBaseUrl +
                   " (the server's address)");
        return false;
    }
    ImageViewForScrollView::install();
    setNavBarStyleWith(application);
    // The observer is added before the window shows the registration screen, so that screen's
    // "APP_REGISTER_OK" cannot be posted before something listens for it.
    observe(kAppRegisterOk, &AppDelegate::appRegisterOk);
    const platform::ServiceSettings& settings = platform::ServiceSettings::shared();
    platform::Analytics::shared().start(settings.analyticsAppKey);
    platform::Analytics::shared().beginNewVisit();
    optionPushClient();
    // The inbox records the launch message before the push client handles the launch options; the
    // message waits until loadRootViews asks the inbox to show pending messages.
    pushInbox_.recordLaunchMessage(options);
    // Launch options that are not a dictionary are replaced by an empty dictionary, and both
    // outcomes of the handling are only logged.
    platform::PushClient::shared().handleLaunching(
        options.isDictionary() ? options : Value::dictionary(), [] { Log::debug("push: launch handled"); },
        [] { Log::debug("push: launch handling failed"); });
    observe(kLoginQuit, &AppDelegate::trLoginQuit);
    platform::ShareClient::shared().registerApp(settings.shareAppKey);
    initializePlat();

    const platform::DeviceInfo& device = platform::AppEnvironment::current().device();
    // The window covers the whole screen, taken from the device's width and height; the tab bar
    // later takes its own frame from this window's frame.
    window_ =
        platform::View::make<platform::Window>(platform::Rect(0, 0, device.screenWidth, device.screenHeight));
    window_->setBackgroundColor(platform::Color::black());
    // Until "APP_REGISTER_OK" arrives, the window's root is the registration screen; loadRootViews
    // then replaces it with the first tab.
    window_->setRootViewController(platform::ViewController::make<RegisterViewController>());
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::observe(const char* name, void (AppDelegate::*handler)()) {
    // One helper serves both notifications: it registers this delegate as the observer object and
    // reaches the member-function handler through bindWeak rather than a raw this.
    notificationCenter().addObserver(
        name, nullptr,
        platform::bindWeak(
            this, [handler](AppDelegate& self, const platform::Notification&) { (self.*handler)(); }),
        this);
}

void AppDelegate::setNavBarStyleWith(Application& application) {
    platform::NavigationBarAppearance& appearance = platform::NavigationBarAppearance::shared();
    appearance.tintColor = platform::Color::black();
    appearance.titleColor = platform::Color::darkGray();
    // Picks the look by the system's major version: 7 or later gives the bold title font and the
    // flat bar image, while 6 gives the regular font and the older image, both at the same size.
    if (platform::AppEnvironment::current().device().systemMajorVersion() >= kFlatBarsMajorVersion) {
        appearance.titleFont = platform::Font::named(kBarTitleFontBold, kBarTitleFontSize);
        appearance.backgroundImageName = kBarImageFlat;
    } else {
        appearance.titleFont = platform::Font::named(kBarTitleFont, kBarTitleFontSize);
        appearance.backgroundImageName = kBarImage;
    }
    application.setStatusBarStyle(platform::StatusBarStyle::LightContent);
}

void AppDelegate::initializePlat() {
    const platform::ServiceSettings& settings = platform::ServiceSettings::shared();
    platform::ShareClient& share = platform::ShareClient::shared();
    // Each connector takes its keys from the service settings; WeChat and QQ are also given the
    // names of their client classes.
    share.connectSinaWeibo(settings.sinaWeiboAppKey, settings.sinaWeiboAppSecret,
                           settings.sinaWeiboRedirectUrl);
    share.connectWeChat(settings.weChatAppId, settings.weChatAppSecret, kWeChatApiClass);
    share.connectQQ(settings.qqAppKey, kQQApiClass, kQQOAuthClass);
}

std::optional<bool> AppDelegate::handleOpenURL(Application&, const std::string& url) {
    // The share client gets this delegate, as a weak pointer, to report WeChat requests and
    // responses to, and its answer is returned unchanged.
    return platform::ShareClient::shared().handleOpenURL(url, weChatDelegate());
}

std::optional<bool> AppDelegate::openURL(Application&, const std::string& url,
                                         const std::string& sourceApplication, const Value& annotation) {
    return platform::ShareClient::shared().handleOpenURL(url, sourceApplication, annotation,
                                                         weChatDelegate());
}

std::weak_ptr<platform::WeChatApiDelegate> AppDelegate::weChatDelegate() {
    // shared_from_this needs the delegate to be owned by a shared_ptr already; the upcast to the
    // WeChat base keeps that same owner.
    return std::static_pointer_cast<platform::WeChatApiDelegate>(shared_from_this());
}

void AppDelegate::applicationDidEnterBackground(Application&) {
    // The wake flag is false while in the background and after termination, and true whenever the
    // app becomes active.
    ManagerGlobeUntil::sharedManager().setAppIsWake(false);
}

void AppDelegate::applicationDidBecomeActive(Application&) {
    ManagerGlobeUntil::sharedManager().setAppIsWake(true);
}

void AppDelegate::applicationWillTerminate(Application&) {
    ManagerGlobeUntil::sharedManager().setAppIsWake(false);
}

// The shell ------------------------------------------------------------------------------------

void AppDelegate::appRegisterOk() {
    // A second "APP_REGISTER_OK" after the shell exists does nothing, so the shell and the launch
    // update check each happen once per run.
    if (isShellBuilt()) {
        return;
    }
    // The silent launch check is started before the shell is built; its reply goes to the update
    // prompt through checkUpdate's callback.
    checkUpdate(kUpdateModeLaunch);
    loadRootViews();
}

void AppDelegate::loadRootViews() {
    Application::shared().setStatusBarHidden(false);
    // Filling controllers_ is what makes isShellBuilt() true; from here on, the inbox's presenter
    // is the window's root.
    controllers_ = optionControlls();
    currentCtrlIndex_ = 0;
    // The bar goes on the window before the first tab appears there, so that the first tab comes
    // in below it and anything the tab presents as it appears (the launch message) covers it.
    optionFilterView();
    changeRootViewCtrlWithIndex(0);
    pushInbox_.showPendingMessages();
}

std::vector<std::shared_ptr<platform::NavigationController>> AppDelegate::optionControlls() {
    std::vector<std::shared_ptr<platform::NavigationController>> controllers;
    // One navigation controller is made per screen TabScreens gives, in the same order, so tab
    // index i maps to controllers_[i].
    for (const std::shared_ptr<platform::ViewController>& screen : TabScreens::make()) {
        controllers.push_back(navigationControllerWithContrl(screen));
    }
    return controllers;
}

std::shared_ptr<platform::NavigationController> AppDelegate::navigationControllerWithContrl(
    const std::shared_ptr<platform::ViewController>& controller) {
    return platform::NavigationController::withRoot<platform::SwipeBackNavigationController>(controller);
}

void AppDelegate::optionFilterView() {
    const std::vector<std::string> titles(std::begin(kTabTitles), std::end(kTabTitles));
    // The window is the bar's container, so the bar's frame is the strip of kBarHeight along the
    // window's bottom edge.
    filterView_ = platform::View::make<BottomTabBarView>(titles, pictures(kTabIcons),
                                                         pictures(kTabSelectedIcons), window_);
    filterView_->setSelectedItemBackgroundImage(std::nullopt);
    filterView_->setBackgroundImage(platform::Picture::named(kTabBarBackground));
    filterView_->setDraggable(false);
    filterView_->setTitlesColor(colorWithHexString(kTabTitleColor));
    filterView_->setTitlesSelectedColor(colorWithHexString(kTabTitleSelectedColor));
    filterView_->setTitlesFont(platform::Font::named(kTabTitleFont, kTabTitleFontSize));
    filterView_->setTitleInsets(platform::EdgeInsets{kTabTitleInsetTop, 0, 0, 0});
    // Adding the bar to the window here is what lets changeRootViewCtrlWithIndex place each tab
    // below it.
    filterView_->attachToContainerView();
    filterView_->setDelegate(weak_from_this());
}

void AppDelegate::didSelectedAtIndex(BottomTabBarView& /*filterView*/, int index) {
    // Choosing the tab already shown does nothing, so its navigation controller is not set as root
    // a second time.
    if (index == currentCtrlIndex_) {
        return;
    }
    changeRootViewCtrlWithIndex(index);
}

void AppDelegate::changeRootViewCtrlWithIndex(std::int64_t index) {
    // The cast to unsigned lets one check catch both ends: -1 becomes 2^64 - 1, which is not below
    // the four tabs' count, and neither is 4; both return with currentCtrlIndex_ unchanged.
    if (static_cast<std::uint64_t>(index) >= controllers_.size()) {
        return;
    }
    currentCtrlIndex_ = index;
    const std::shared_ptr<platform::NavigationController>& controller =
        controllers_[static_cast<std::size_t>(index)];
    const std::shared_ptr<platform::View>& view = controller->view();
    // The view is taken out of its old place first; setRootViewController then adds it as the
    // window's top subview.
    view->removeFromSuperview();
    window_->setRootViewController(controller);
    // setRootViewController puts the new root's view on top, over the bar, so it is moved back
    // under the bar, but only when the bar sits in this window, which a bar set by hand may not.
    if (filterView_ && filterView_->superview() == window_.get()) {
        window_->insertSubviewBelow(view, *filterView_);
    }
    // Called on every switch; once the window is visible, each root swap sends the leaving and
    // arriving screens' appearance callbacks.
    window_->makeKeyAndVisible();
}

void AppDelegate::trLoginQuit() {
    // The index is set to 0 before either path, so currentCtrlIndex() reads 0 even when the switch
    // below returns early for lack of controllers.
    currentCtrlIndex_ = 0;
    if (!filterView_) {
        changeRootViewCtrlWithIndex(0);
        return;
    }
    // With hide and animated both false, the bar comes back at once and its non-animated path runs
    // this completion straight away, selecting tab 0 on the bar and showing its controller.
    filterView_->hide(false, false, platform::bindWeak(this, [](AppDelegate& self) {
                          self.filterView_->setSelectedIndex(0);
                          self.changeRootViewCtrlWithIndex(0);
                      }));
}

// The update prompt ----------------------------------------------------------------------------

void AppDelegate::checkUpdate(const std::string& mode) {
    // The mode is captured by value, so the reply is handled in the mode the check was started
    // with; a failed request is dropped without a prompt.
    ManagerHttpBase::sharedManager().rigisterTestingUpdate(
        platform::bindWeak(
            this,
            [mode](AppDelegate& self, const ManagerHttpBase::Operation&, const std::optional<Value>& reply) {
                self.updatePrompt_.takeReply(mode, reply, self.weak_from_this());
            }),
        [](const ManagerHttpBase::Operation&, const platform::HttpError&) {});
}

// Pushed messages ------------------------------------------------------------------------------

void AppDelegate::optionPushClient() {
    const platform::ServiceSettings& settings = platform::ServiceSettings::shared();
    platform::PushClient& push = platform::PushClient::shared();
    // The push client is started with the settings' access id and key, and registering with the
    // system is left to the reregister callback below.
    push.start(settings.pushAccessId, settings.pushAppKey);
    push.setReregisterCallback(platform::bindWeak(this, [](AppDelegate& self) {
        if (platform::PushClient::shared().isUnregistered()) {
            return;
        }
        // Systems below 8.0 register by types alone, and 8.0 or later register settings with a
        // category: 7.1 takes registerPush, while 8.0 takes registerPushForIOS8.
        if (platform::AppEnvironment::current().device().systemVersionFloat() <
            kCategoryRegistrationVersion) {
            self.registerPush();
        } else {
            self.registerPushForIOS8();
        }
    }));
}

void AppDelegate::registerPushForIOS8() {
    // Builds one foreground, non-destructive accept action with no authentication, puts it in both
    // action lists of the invite category, and registers that category with the badge, sound and
    // alert types before asking for remote notifications.
    platform::UserNotificationAction accept;
    accept.identifier = kAcceptIdentifier;
    accept.title = kAcceptTitle;
    accept.activationMode = platform::UserNotificationAction::ActivationMode::Foreground;
    accept.destructive = false;
    accept.authenticationRequired = false;

    platform::UserNotificationCategory category;
    category.identifier = kInviteCategory;
    category.defaultActions = {accept};
    category.minimalActions = {accept};

    platform::UserNotificationSettings settings;
    settings.types = kPushTypes;
    settings.categories = {category};

    Application& application = Application::shared();
    application.registerUserNotificationSettings(settings);
    application.registerForRemoteNotifications();
}

void AppDelegate::registerPush() {
    Application::shared().registerForRemoteNotificationTypes(kPushTypes);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                   const std::vector<std::uint8_t>& token) {
    platform::PushClient& push = platform::PushClient::shared();
    // The push client turns the raw token bytes into text, and that text is what gets registered;
    // both outcomes are only logged.
    const std::string text = push.deviceTokenToString(token);
    push.registerDevice(
        text, [] { Log::debug("push: device registered"); },
        [] { Log::debug("push: device registration failed"); });
    // Only the token's first characters reach the log.
    Log::debug("deviceTokenStr is " + platform::PushClient::tokenForLog(text));
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(Application&, const std::string& error) {
    Log::warning("Error: " + error);
}

void AppDelegate::handleActionWithIdentifier(Application&, const std::string& identifier, const Value&,
                                             std::function<void()> completion) {
    // Only the accept action is logged; the completion is called for any identifier, and an empty
    // completion is skipped.
    if (identifier == kAcceptIdentifier) {
        Log::info("ACCEPT_IDENTIFIER is clicked");
    }
    if (completion) {
        completion();
    }
}

void AppDelegate::didReceiveRemoteNotification(Application& application, const Value& payload) {
    // The push client sees the payload first, the badge is then cleared, and the inbox receives
    // the payload with a weak pointer to this delegate.
    platform::PushClient::shared().handleReceiveNotification(payload);
    application.setApplicationIconBadgeNumber(0);
    pushInbox_.receive(payload, weak_from_this());
}

std::shared_ptr<platform::ViewController> AppDelegate::messagePresenter() const {
    // Before the shell is built this is nullptr, even though the window already has the
    // registration screen as its root.
    return isShellBuilt() ? window_->rootViewController() : nullptr;
}

// Alert answers --------------------------------------------------------------------------------

void AppDelegate::clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) {
    // Alerts are told apart by tag: 55 and 56 go to the update prompt along with their tag, 57
    // goes to the push inbox, and any other tag is ignored.
    switch (alertView.tag()) {
        case kForcedUpdateAlertTag:
        case kOptionalUpdateAlertTag:
            updatePrompt_.clickedButtonAtIndex(alertView.tag(), buttonIndex);
            break;
        case kPushAlertTag:
            pushInbox_.clickedButtonAtIndex(alertView, buttonIndex);
            break;
        default:
            break;
    }
}

}  // namespace marlevo
