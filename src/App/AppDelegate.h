#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/services/ShareTypes.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/ApplicationDelegate.h"
#include "src/App/PushInbox.h"
#include "src/App/UpdatePrompt.h"
#include "src/UI/Base/BottomTabBarViewDelegate.h"
#include "src/UI/Base/TabBarHost.h"
#include "src/UI/Base/UpdateCheckHost.h"

namespace platform {
class AlertView;
class NavigationController;
class ViewController;
class Window;
}  // namespace platform

namespace marlevo {

// The application's delegate: it starts the app (services, the splash), builds the four-tab shell
// once the splash has posted "APP_REGISTER_OK", switches tabs from the bottom bar, returns to the
// first tab on "LOGIN_QUIT", checks for a newer client, and receives, stores and shows pushed
// messages (its update prompt and push inbox do the work). It answers its own alerts by tag: 55
// forced update, 56 optional update, 57 pushed message. It is the screens' tab-bar host, and also the WeChat
// delegate handed to the share client with incoming URLs (it ignores their requests and responses). The
// service keys come from the service settings. One lives for the whole run; make it with std::make_shared.
class AppDelegate : public platform::ApplicationDelegate,
                    public platform::AlertViewDelegate,
                    public BottomTabBarViewDelegate,
                    public TabBarHost,
                    public UpdateCheckHost,
                    public platform::WeChatApiDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
public:
    using Message = PushInbox::Message;

    AppDelegate();

    // Notifications inside the process.
    static constexpr char kAppRegisterOk[] = "APP_REGISTER_OK";
    static constexpr char kLoginQuit[] = "LOGIN_QUIT";

    // Alert tags.
    static constexpr int kForcedUpdateAlertTag = UpdatePrompt::kForcedAlertTag;
    static constexpr int kOptionalUpdateAlertTag = UpdatePrompt::kOptionalAlertTag;
    static constexpr int kPushAlertTag = PushInbox::kAlertTag;

    // Modes of the update check: by hand (reports "up to date" too) and the silent launch check.
    static constexpr const char* kUpdateModeManual = UpdatePrompt::kModeManual;
    static constexpr const char* kUpdateModeLaunch = UpdatePrompt::kModeLaunch;

    // The running application's delegate, or nullptr when it is not an AppDelegate.
    static std::shared_ptr<AppDelegate> currentAppDelegate();

    // Launch and life cycle.
    bool didFinishLaunchingWithOptions(platform::Application& application,
                                       const platform::Value& options) override;
    void applicationDidEnterBackground(platform::Application& application) override;
    void applicationDidBecomeActive(platform::Application& application) override;
    void applicationWillTerminate(platform::Application& application) override;
    // Sets the navigation bars' look and the light status bar.
    void setNavBarStyleWith(platform::Application& application);
    // Connects the share client's Sina Weibo, WeChat and QQ connectors from the service settings.
    void initializePlat();
    // URLs the app is opened with go to the share client, which answers whether it took them.
    std::optional<bool> handleOpenURL(platform::Application& application, const std::string& url) override;
    std::optional<bool> openURL(platform::Application& application, const std::string& url,
                                const std::string& sourceApplication,
                                const platform::Value& annotation) override;

    // The shell.
    const std::shared_ptr<platform::Window>& window() const { return window_; }
    // The tab bar; nullptr until the shell exists. Setting one by hand serves screens shown
    // without the shell (tests, the console's "open").
    const std::shared_ptr<BottomTabBarView>& filterView() const override { return filterView_; }
    void setFilterView(std::shared_ptr<BottomTabBarView> filterView) { filterView_ = std::move(filterView); }
    // The four tab navigation controllers, in tab order; empty until the shell exists.
    const std::vector<std::shared_ptr<platform::NavigationController>>& controllers() const {
        return controllers_;
    }
    std::int64_t currentCtrlIndex() const { return currentCtrlIndex_; }
    bool isShellBuilt() const { return !controllers_.empty(); }
    // "APP_REGISTER_OK": the silent update check, then the shell (once per run).
    void appRegisterOk();
    void loadRootViews();
    std::vector<std::shared_ptr<platform::NavigationController>> optionControlls();
    std::shared_ptr<platform::NavigationController> navigationControllerWithContrl(
        const std::shared_ptr<platform::ViewController>& controller);
    void optionFilterView();
    // A tab was chosen on the bar.
    void didSelectedAtIndex(BottomTabBarView& filterView, int index) override;
    // Makes the tab's navigation controller the window's root, below the bar; an index outside
    // the tabs does nothing.
    void changeRootViewCtrlWithIndex(std::int64_t index);
    // "LOGIN_QUIT": back to the first tab, with the bar shown.
    void trLoginQuit();

    // The update check: "STATE" 0 replies keep the flag and the address and, by the flag, tell the
    // user the client is up to date (manual mode only), or offer (56) or demand (55) the update.
    void checkUpdate(const std::string& mode) override;
    const std::string& updataFlag() const { return updatePrompt_.updataFlag(); }
    const std::string& updataURL() const { return updatePrompt_.updataURL(); }
    // The text of the update alerts: the versions, the release date and the notes.
    static std::string updateText(const platform::Value& reply) { return UpdatePrompt::updateText(reply); }

    // Pushed messages.
    void optionPushClient();
    void registerPushForIOS8();
    void registerPush();
    void didRegisterForRemoteNotificationsWithDeviceToken(platform::Application& application,
                                                          const std::vector<std::uint8_t>& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(platform::Application& application,
                                                          const std::string& error) override;
    void handleActionWithIdentifier(platform::Application& application, const std::string& identifier,
                                    const platform::Value& payload,
                                    std::function<void()> completion) override;
    void didReceiveRemoteNotification(platform::Application& application,
                                      const platform::Value& payload) override;
    // The message of the last push alert; nullptr before the first.
    const Message& pushMsgDic() const { return pushInbox_.pushMsgDic(); }
    // Messages opened before the shell existed, waiting to be shown on it.
    const std::vector<Message>& pendingMessages() const { return pushInbox_.pendingMessages(); }

    // The answers to the update alerts and the push alert.
    void clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) override;

private:
    std::weak_ptr<platform::WeChatApiDelegate> weChatDelegate();
    // Runs the handler on each notification of the name, for the whole run.
    void observe(const char* name, void (AppDelegate::*handler)());
    // The screen pushed messages are presented on: the window's root once the shell exists.
    std::shared_ptr<platform::ViewController> messagePresenter() const;

    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<BottomTabBarView> filterView_;
    std::vector<std::shared_ptr<platform::NavigationController>> controllers_;
    std::int64_t currentCtrlIndex_ = 0;
    UpdatePrompt updatePrompt_;
    PushInbox pushInbox_;
};

}  // namespace marlevo
