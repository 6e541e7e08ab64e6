#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AreaPickerView.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/TableView.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/User/ChangeNickNameDelegate.h"
#include "src/UI/User/UserMenuViewController.h"

namespace platform {
class TapGestureRecognizer;
}

namespace marlevo {

// The personal information (个人信息): the nick name, the sex and the home area as the server holds
// them ("KVR2108"), edited here and saved with "完成" ("KVR2107"). The nick name is edited on its own
// screen, the sex in a sheet and the home area on the area picker, whose every turn rewrites the
// row; a tap anywhere while the picker shows only closes it. Values the server leaves out, or sends
// as something other than text, read "". The loading HUD goes on every outcome, a failure showing
// "请求失败".
class UserInfoViewController : public UserMenuViewController,
                               public ChangeNickNameDelegate,
                               public platform::GestureRecognizerDelegate,
                               public platform::ActionSheetDelegate,
                               public platform::AreaPickerDelegate,
                               public platform::AreaPickerDataSource {
public:
    static constexpr char kPageViewName[] = "个人信息";
    static constexpr char kTitle[] = "个人信息";
    static constexpr char kNickNameTitle[] = "昵称";
    static constexpr char kSexTitle[] = "性别";
    static constexpr char kResidenceTitle[] = "常住地";
    static constexpr char kDoneTitle[] = "完成";

    ~UserInfoViewController() override;

    const std::vector<std::string>& listDatasKeysArr() const { return listDatasKeysArr_; }
    // Values by row title as loaded; the nick-name screen writes "昵称" into it.
    const std::shared_ptr<platform::Value>& listDatasDic() const { return listDatasDic_; }
    const std::shared_ptr<platform::AreaPickerView>& locatePicker() const { return locatePicker_; }
    const std::string& province() const { return province_; }
    const std::string& city() const { return city_; }
    const std::string& county() const { return county_; }

    void requestUserInfo();
    void requestChangeUserInfo();
    void cancelLocatePicker();
    void changeNickNamewith(const std::string& nickName) override;
    void backBtnAction(platform::Button& sender) override;

    // Table.
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;
    void clickedButtonAtIndex(platform::ActionSheet& sheet, int buttonIndex) override;
    std::optional<platform::Value> areaPickerData(platform::AreaPickerView& picker) override;
    void pickerDidChaneStatus(platform::AreaPickerView& picker) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void optionDataSorece();
    void optionTableView();
    void userInfoReply(const ReplyOutcome& outcome);
    void saveReply(const ReplyOutcome& outcome);
    // True for an accepted reply; a malformed reply, or nothing sent, takes the HUD away.
    bool acceptReply(const ReplyOutcome& outcome);
    // Rebuilds the profile row with the value and redraws it.
    void setRowValue(int row, const std::string& value);
    std::string rowValue(int row) const;
    static std::string residence(const std::string& province, const std::string& city,
                                 const std::string& county);

    std::vector<std::string> listDatasKeysArr_;
    std::shared_ptr<platform::Value> listDatasDic_ =
        std::make_shared<platform::Value>(platform::Value::dictionary());
    std::shared_ptr<platform::AreaPickerView> locatePicker_;
    std::shared_ptr<platform::TapGestureRecognizer> tap_;
    std::string province_;
    std::string city_;
    std::string county_;
};

}  // namespace marlevo
