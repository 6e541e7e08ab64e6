/*
 * Declares the nick-name screen controller, the delegate and values it is given, and the table,
 * field and button it makes for itself. The button stays null until viewDidLoad has run, and the
 * field until the table has asked for its cell.
 */
#pragma once

#include <memory>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class Button;
}

namespace marlevo {

class ChangeNickNameDelegate;

// The nick-name screen: one row "昵称" with an empty field that has the keyboard at once, and
// "提交", which stores the text ("" too) under "昵称" in the personal information's values, tells
// the delegate and goes back. The back button changes nothing.
class ChangeNickNameViewController : public BaseViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate,
                                     public platform::TextFieldDelegate {
public:
    // This is both the row's title and the key under which the submitted text is stored.
    static constexpr char kRowTitle[] = "昵称";
    static constexpr char kSubmitTitle[] = "提交";

    ~ChangeNickNameViewController() override;

    const std::shared_ptr<platform::Value>& UserDatasDic() const { return userDatasDic_; }
    // The values the submitted name is written into. While they are unset, submitting neither
    // stores the name nor tells the delegate.
    void setUserDatasDic(std::shared_ptr<platform::Value> values) { userDatasDic_ = std::move(values); }
    // Held weakly: a delegate that has gone is simply not told.
    void setDelegate(std::weak_ptr<ChangeNickNameDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<platform::TextField>& nickNameTextField() const { return nickNameTextField_; }
    const std::shared_ptr<platform::Button>& submitButton() const { return submitButton_; }

    void navBtnAction();
    void backBtnAction(platform::Button& sender) override;

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;

protected:
    void viewDidLoad() override;
    // Gives the field the keyboard if it did not take it while its cell was being built.
    void viewDidAppear(bool animated) override;

private:
    void optionTableView();
    void optionNavItem();

    std::shared_ptr<platform::Value> userDatasDic_;
    std::weak_ptr<ChangeNickNameDelegate> delegate_;
    std::shared_ptr<platform::TableView> tableView_;
    // Null until the table builds its row; afterwards it is the field of the last cell made.
    std::shared_ptr<platform::TextField> nickNameTextField_;
    std::shared_ptr<platform::Button> submitButton_;
};

}  // namespace marlevo
