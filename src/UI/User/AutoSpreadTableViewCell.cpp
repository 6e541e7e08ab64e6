/*
 * Builds a saved-account row in code: a label for the account and a delete button at the right
 * end, both inside the cell's content view. A tap on the button goes through deleteAccountEvent,
 * which hands the label's current text to the row's delegate. The account that is reported is
 * therefore whatever the table last put into the label.
 */
#include "src/UI/User/AutoSpreadTableViewCell.h"

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace account_row {

// The file's layout: the account from the left, the delete button at the right end.
constexpr double kHeight = 40;
constexpr double kTextInset = 8;
constexpr double kDeleteSide = 40;
constexpr char kRowColour[] = "ffffff";
constexpr char kTextColour[] = "333333";

}  // namespace account_row

AutoSpreadTableViewCell::AutoSpreadTableViewCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseIdentifier) {}

// The button's action was registered with the cell as its target, so it is taken back here.
AutoSpreadTableViewCell::~AutoSpreadTableViewCell() {
    if (delAccountButton_) {
        delAccountButton_->removeTarget(this);
    }
}

std::shared_ptr<AutoSpreadTableViewCell> AutoSpreadTableViewCell::loadFromInterfaceFile(double width) {
    using namespace account_row;
    auto cell = platform::View::make<AutoSpreadTableViewCell>();
    cell->setFrame(platform::Rect(0, 0, width, kHeight));
    cell->setBackgroundColor(colorWithHexString(kRowColour));
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);

    // The label runs from the inset to where the button begins. For a 270-point row it is 222
    // wide, and the button starts at 230.
    cell->accountLabel_ = platform::View::make<platform::Label>(
        platform::Rect(kTextInset, 0, width - kTextInset - kDeleteSide, kHeight));
    cell->accountLabel_->setTextColor(colorWithHexString(kTextColour));
    cell->contentView()->addSubview(cell->accountLabel_);

    cell->delAccountButton_ =
        platform::View::make<platform::Button>(platform::Rect(width - kDeleteSide, 0, kDeleteSide, kHeight));
    cell->delAccountButton_->setImage(std::string_view(kDeleteImage));
    // The action reaches the cell through a weak pointer, so the button's action does not keep its
    // own cell alive.
    cell->delAccountButton_->addTarget(
        cell.get(),
        platform::bindWeak(
            std::weak_ptr<AutoSpreadTableViewCell>(cell),
            [](AutoSpreadTableViewCell& self, platform::Control&) { self.deleteAccountEvent(); }),
        platform::ControlEventTouchUpInside);
    cell->contentView()->addSubview(cell->delAccountButton_);
    return cell;
}

void AutoSpreadTableViewCell::deleteAccountEvent() {
    // When the delegate has gone, a tap does nothing.
    if (auto delegate = delegate_.lock()) {
        delegate->removeSelectedCell(accountLabel_->text());
    }
}

}  // namespace marlevo
