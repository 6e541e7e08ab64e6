#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableView.h"
#include "src/UI/User/UserMenuViewController.h"

namespace marlevo {

// The user centre (个人中心): the personal information, the password change, the phone-number change
// and the log-out near the bottom. Logging out asks first; on "确定" automatic login is switched off,
// the login is forgotten, the Mine tab comes back and 0.3 s later "LOGIN_QUIT" sends the shell to
// the Home tab. Nothing goes to the server and the saved accounts stay.
class UserCenterViewController : public UserMenuViewController, public platform::AlertViewDelegate {
public:
    static constexpr char kPageViewName[] = "个人中心";
    static constexpr char kTitle[] = "个人中心";
    static constexpr char kLoginQuit[] = "LOGIN_QUIT";
    static constexpr double kLoginQuitDelay = 0.3;

    ~UserCenterViewController() override;

    void backBtnAction(platform::Button& sender) override;
    void clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) override;
    // Posts "LOGIN_QUIT".
    void trLoginOut();

    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void optionDataSorece();
    void optionTableView();

    platform::ScopedTimer loginQuit_;
};

}  // namespace marlevo
