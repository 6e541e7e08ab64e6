#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/services/ShareTypes.h"
#include "platform/ui/TableView.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/User/UserInfoShowViewDelegate.h"
#include "src/UI/User/UserMenuViewController.h"

namespace platform {
class SharePanel;
class SharePanelButton;
}  // namespace platform

namespace marlevo {

class UserInfoShowView;

// The root screen of the fourth tab (我的): a header card for the account and a menu of seven rows in
// three groups (the user centre behind the login gate, favourites, messages, feedback, About,
// sharing the client and the update check). Rows that open a screen name its class; the screen is
// made through the registry of screens by class name. While logged in, each appearance reloads the
// user's information silently ("KVR2108"); that information belongs to the token it was loaded
// with, so it is dropped when the token goes or changes, and a reply for an older token is ignored.
// Sharing the client goes through the panel "更多" to QQ, WeChat and (through the edit view) Sina
// Weibo.
class AdministrateViewController : public UserMenuViewController,
                                   public UserInfoShowViewDelegate,
                                   public platform::ShareViewDelegate {
public:
    static constexpr char kPageViewName[] = "我的";
    static constexpr char kTitle[] = "我的";
    static constexpr char kCellIdentifier[] = "AdministrateViewController";

    ~AdministrateViewController() override;

    const std::shared_ptr<UserInfoShowView>& infoShowView();
    const platform::Value& userInfoDict() const { return userInfoDict_; }
    const std::shared_ptr<platform::SharePanel>& activityView() const { return activityView_; }
    const std::shared_ptr<platform::SharePanelButton>& sinaWeibo() const { return sinaWeibo_; }
    const std::shared_ptr<platform::SharePanelButton>& wxWeibo() const { return wxWeibo_; }
    const std::shared_ptr<platform::SharePanelButton>& qqFriends() const { return qqFriends_; }
    const std::shared_ptr<platform::SharePanelButton>& wxFriends() const { return wxFriends_; }

    // Sends "KVR2108" and shows the nick name of a successful reply.
    void requestUserInfo();
    // True when logged in; otherwise presents the login screen and answers false.
    bool isLogin();
    void loginEvent() override;
    void registerEvent() override;
    void click();

    // The client's download page, the link every share carries; none without a base URL.
    static std::optional<std::string> downloadPageUrl();

    // Table.
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

    // The Sina Weibo edit view: its items become "取消" and "发布", its title a gray bold label.
    void shareViewWillDisplay(platform::ViewController& controller, platform::ShareTarget target) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void optionDataSorece();
    void optionTableView();
    void optionShareView();
    void userInfoReply(const std::optional<std::string>& sentToken, const ReplyOutcome& outcome);
    void showNickName();
    // Pushes the screen of that class; a class the registry does not know pushes nothing.
    void pushScreen(const std::string& className, const std::string& argument = {});
    void showSharePanel();
    platform::ShareContent shareContent(bool forSinaWeibo) const;
    void shareDirectly(platform::ShareTarget target, bool statusBarTips);
    void shareToSinaWeibo();
    void shareResult(const platform::ShareResult& result, bool throughEditView);

    std::shared_ptr<UserInfoShowView> infoShowView_;
    platform::Value userInfoDict_ = platform::Value::dictionary();
    // The token userInfoDict_ was loaded with.
    std::optional<std::string> userInfoToken_;
    std::shared_ptr<platform::SharePanel> activityView_;
    std::shared_ptr<platform::SharePanelButton> sinaWeibo_;
    std::shared_ptr<platform::SharePanelButton> wxWeibo_;
    std::shared_ptr<platform::SharePanelButton> qqFriends_;
    std::shared_ptr<platform::SharePanelButton> wxFriends_;
};

}  // namespace marlevo
