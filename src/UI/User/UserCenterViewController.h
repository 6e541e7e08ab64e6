#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/TableView.h"
#include "src/UI/Base/BaseViewController.h"

namespace marlevo {

// The user centre (个人中心): the personal information, the password change, the phone-number change
// and the log-out near the bottom. Logging out asks first; on "确定" automatic login is switched off,
// the login is forgotten, the Mine tab comes back and 0.3 s later "LOGIN_QUIT" sends the shell to
// the Home tab. Nothing goes to the server and the saved accounts stay.
class UserCenterViewController : public BaseViewController,
                                 public platform::TableViewDataSource,
                                 public platform::TableViewDelegate,
                                 public platform::AlertViewDelegate {
public:
    static constexpr char kPageViewName[] = "个人中心";
    static constexpr char kTitle[] = "个人中心";
    static constexpr char kLoginQuit[] = "LOGIN_QUIT";
    static constexpr double kLoginQuitDelay = 0.3;

    ~UserCenterViewController() override;

    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::vector<std::vector<platform::Value>>& listDatasArr() const { return listDatasArr_; }

    void backBtnAction(platform::Button& sender) override;
    void clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) override;
    // Posts "LOGIN_QUIT".
    void trLoginOut();

    int numberOfSectionsInTableView(platform::TableView& tableView) override;
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView,
                                                           int section) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& tableView,
                                                           int section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void optionDataSorece();
    void optionTableView();

    std::shared_ptr<platform::TableView> tableView_;
    std::vector<std::vector<platform::Value>> listDatasArr_;
    platform::ScopedTimer loginQuit_;
};

}  // namespace marlevo
