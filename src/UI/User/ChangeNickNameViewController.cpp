/*
 * Builds the nick-name screen as a one-row plain table plus a submit button in the navigation bar;
 * the screen is the table's data source and delegate and the field's delegate. The text field is
 * made inside the row's cell when the table first asks for it, so it exists only after the table
 * has loaded. viewDidAppear then gives the field the keyboard, in case the earlier request came
 * too soon. Submitting reads the field, writes the text into the shared values, tells the delegate
 * and pops the screen; going back only pops.
 */
#include "src/UI/User/ChangeNickNameViewController.h"

#include "platform/foundation/BindWeak.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/ChangeNickNameDelegate.h"

namespace marlevo {

namespace {

constexpr char kNickCellIdentifier[] = "AdministrateViewController";
constexpr char kNickTitleColour[] = "777777";
constexpr char kNickTitleFont[] = "Helvetica";
constexpr double kNickTitleSize = 15;
constexpr platform::Rect kNickFieldFrame{50, 10, 270, 24};
constexpr platform::Rect kNickSubmitFrame{0, 0, 50, 44};
constexpr platform::Rect kNickDividerFrame{0, 0, 3, 44};
constexpr char kNickDividerImage[] = "toubu_line";
constexpr double kNickSubmitFontSize = 15;
constexpr double kNickRowHeight = 44;
constexpr double kNickHeader = 1;

}  // namespace

ChangeNickNameViewController::~ChangeNickNameViewController() {
    if (submitButton_) {
        submitButton_->removeTarget(this);
    }
}

void ChangeNickNameViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    optionTableView();
    optionNavItem();
    addBackNavItem();
}

void ChangeNickNameViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The field made with its row before the screen was on screen takes the keyboard now.
    if (nickNameTextField_ && !nickNameTextField_->isFirstResponder()) {
        nickNameTextField_->becomeFirstResponder();
    }
}

void ChangeNickNameViewController::optionTableView() {
    // The table takes the view's bounds as they are when the view loads.
    tableView_ = platform::View::make<platform::TableView>(view()->bounds(), platform::TableViewStyle::Plain);
    tableView_->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::SingleLine);
    // The table holds the screen only weakly, both as delegate and as data source. The lock yields
    // the shared pointer needed to build those weak pointers.
    auto self = platform::weakSelf(this).lock();
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    view()->addSubview(tableView_);
}

void ChangeNickNameViewController::optionNavItem() {
    submitButton_ = platform::View::make<platform::Button>(kNickSubmitFrame);
    submitButton_->setTitle(std::string(kSubmitTitle));
    submitButton_->titleLabel().setFont(platform::Font::systemFont(kNickSubmitFontSize));
    submitButton_->setTitleColor(platform::Color::darkGray());
    submitButton_->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Right);
    // A 3-point divider image sits at the button's left edge, inside its 50 by 44 frame, while the
    // title is pushed to the right end.
    auto divider = platform::View::make<platform::ImageView>(kNickDividerFrame);
    divider->setBackgroundColor(platform::Color::clear());
    divider->setImageNamed(kNickDividerImage);
    submitButton_->addSubview(divider);
    // The button is the screen's own; the destructor takes the action back.
    submitButton_->addTarget(
        this, [this](platform::Control&) { navBtnAction(); }, platform::ControlEventTouchUpInside);
    platform::BarButtonItem item;
    item.customView = submitButton_;
    navigationItem().setRightBarButtonItem(item);
}

void ChangeNickNameViewController::navBtnAction() {
    // Before the table has built its cell there is no field, and an empty string is submitted.
    const std::string text = nickNameTextField_ ? nickNameTextField_->text() : std::string();
    // Without values given through setUserDatasDic, nothing is stored and the delegate is not
    // told, but the screen still goes back.
    if (userDatasDic_) {
        userDatasDic_->set(kRowTitle, platform::Value(text));
        if (auto delegate = delegate_.lock()) {
            delegate->changeNickNamewith(text);
        }
    }
    // Popping happens after the delegate has the new name. With no navigation controller the
    // screen stays.
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void ChangeNickNameViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

int ChangeNickNameViewController::numberOfRowsInSection(platform::TableView&, int) {
    return 1;
}

std::shared_ptr<platform::TableViewCell> ChangeNickNameViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath) {
    // A reused cell already holds its field. The field is made, and nickNameTextField_ replaced,
    // only when a new cell is built.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kNickCellIdentifier);
    if (!cell) {
        cell = platform::View::make<platform::TableViewCell>(platform::TableViewCellStyle::Value1,
                                                             kNickCellIdentifier);
        // A standard cell: white on the grey page, its separator under it.
        cell->setBackgroundColor(platform::Color::white());
        nickNameTextField_ = platform::View::make<platform::TextField>(kNickFieldFrame);
        nickNameTextField_->setBorderStyle(platform::TextBorderStyle::None);
        nickNameTextField_->setBackgroundColor(platform::Color::clear());
        nickNameTextField_->setTextAlignment(platform::TextAlignment::Center);
        nickNameTextField_->setDelegate(platform::weakSelf(this));
        cell->contentView()->addSubview(nickNameTextField_);
        // This may come before the screen is shown; viewDidAppear asks again.
        nickNameTextField_->becomeFirstResponder();
    }
    // The title, colour and font are set on every call, whether the cell is reused or new.
    cell->textLabel()->setText(kRowTitle);
    cell->textLabel()->setTextColor(colorWithHexString(kNickTitleColour));
    cell->textLabel()->setFont(platform::Font::named(kNickTitleFont, kNickTitleSize));
    return cell;
}

std::optional<double> ChangeNickNameViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                            platform::IndexPath) {
    return kNickRowHeight;
}

std::optional<double> ChangeNickNameViewController::heightForHeaderInSection(platform::TableView&, int) {
    return kNickHeader;
}

}  // namespace marlevo
