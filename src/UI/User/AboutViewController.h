#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableView.h"
#include "src/UI/User/UserMenuViewController.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

namespace marlevo {

// About (关于Marlevo): the logo, the client's build version as the bundle gives it and the
// platform's contacts. The web rows open their address, the mail row writes a mail, and the phone
// row dials only after the user's "确定"; the Sina Weibo and WeChat rows only show.
class AboutViewController : public UserMenuViewController, public platform::AlertViewDelegate {
public:
    static constexpr char kPageViewName[] = "关于界面";
    static constexpr char kTitle[] = "关于Marlevo";
    // The platform's contacts.
    static constexpr char kWebSite[] = "www.marlevo.example";
    static constexpr char kOpenPlatform[] = "open.marlevo.example";
    static constexpr char kBusinessMail[] = "business@marlevo.example";
    static constexpr char kTelephone[] = "4008009000";
    static constexpr char kWeiboAccount[] = "Marlevo客户端";
    static constexpr char kWeChatAccount[] = "marlevo_app";

    ~AboutViewController() override;

    const std::shared_ptr<platform::ImageView>& iconImgView() const { return iconImgView_; }
    const std::shared_ptr<platform::Label>& versionLab() const { return versionLab_; }

    void backBtnAction(platform::Button& sender) override;
    void clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) override;

    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void aboutHeadView();
    void optionDataSorece();
    void optionTableView();

    std::shared_ptr<platform::ImageView> iconImgView_;
    std::shared_ptr<platform::Label> versionLab_;
};

}  // namespace marlevo
