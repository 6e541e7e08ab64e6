#pragma once

#include <memory>

#include "platform/ui/TableViewCell.h"
#include "src/UI/User/AutoSpreadTableViewCellDelegate.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

namespace marlevo {

// One row of the saved-account drop-down: the account and a delete button (tagged with the row).
// Its controls come from the interface file "AutoSpreadTableViewCell".
class AutoSpreadTableViewCell : public platform::TableViewCell {
public:
    static constexpr char kReuseIdentifier[] = "AutoSpreadTableViewCell";
    static constexpr char kDeleteImage[] = "account_del";

    AutoSpreadTableViewCell();
    ~AutoSpreadTableViewCell() override;

    // The interface file "AutoSpreadTableViewCell": a row as wide as the account field, 40 high.
    static std::shared_ptr<AutoSpreadTableViewCell> loadFromInterfaceFile(double width);

    const std::shared_ptr<platform::Label>& accountLabel() const { return accountLabel_; }
    const std::shared_ptr<platform::Button>& delAccountButton() const { return delAccountButton_; }
    void setDelegate(std::weak_ptr<AutoSpreadTableViewCellDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The delete button: tells the delegate the row's account.
    void deleteAccountEvent();

private:
    std::shared_ptr<platform::Label> accountLabel_;
    std::shared_ptr<platform::Button> delAccountButton_;
    std::weak_ptr<AutoSpreadTableViewCellDelegate> delegate_;
};

}  // namespace marlevo
