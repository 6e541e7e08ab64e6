/*
 * Builds an action sheet as a full-size dimmed view with a panel at the bottom that holds an
 * optional title label and the buttons. The constructor fixes the order of the titles: destructive
 * first, then the others, then cancel. It then has ButtonPanel's rebuildButtons make one button
 * per title inside the panel and style each through styleButton. addButtonWithTitle keeps the
 * cancel button last by moving its index. layoutSubviews stacks the title, the choices and a
 * separated cancel button, then fits the panel to them at the bottom.
 */
#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/ui/ScreenDescription.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

constexpr double kInset = 8;
constexpr double kSheetButtonHeight = 44;
constexpr double kGap = 8;

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : ButtonPanel(std::move(delegate)), panel_(View::make()), titleLabel_(View::make<Label>()) {
    // Translucent black covers the whole sheet area, dimming what lies beneath.
    setBackgroundColor(Color(0, 0, 0, 0.4));
    // Flexible width and height let the dimmed layer follow its superview's size.
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    panel_->setBackgroundColor(Color::fromBytes(239, 239, 244));
    titleLabel_->setFont(Font::systemFont(13));
    titleLabel_->setTextColor(Color::gray());
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    addSubview(panel_);
    panel_->addSubview(titleLabel_);
    setTitle(std::move(title));
    if (destructiveButtonTitle) {
        destructiveButtonIndex_ = 0;
        buttonTitles_.push_back(std::move(*destructiveButtonTitle));
    }
    for (auto& other : otherButtonTitles) {
        buttonTitles_.push_back(std::move(other));
    }
    if (cancelButtonTitle) {
        // Cancel takes the next free index: a destructive title plus two others put cancel at 3.
        cancelButtonIndex_ = numberOfButtons();
        buttonTitles_.push_back(std::move(*cancelButtonTitle));
    }
    // Buttons are built once every title and special index is settled, so styleButton sees the
    // final indices.
    rebuildButtons(*panel_);
}

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    // An empty title hides the label, and layoutSubviews then starts the buttons at the panel's
    // top.
    titleLabel_->setHidden(title_.empty());
    setNeedsLayout();
}

int ActionSheet::addButtonWithTitle(std::string title) {
    int index = numberOfButtons();
    // With titles [Delete, A, Cancel] and cancel at 2, the new title goes in at 2 and cancel moves
    // to 3.
    if (cancelButtonIndex_ >= 0) {
        // The cancel button stays last.
        index = cancelButtonIndex_;
        ++cancelButtonIndex_;
    }
    buttonTitles_.insert(buttonTitles_.begin() + index, std::move(title));
    // Rebuilding the buttons makes them match the shifted indices and the styling that depends on
    // them.
    rebuildButtons(*panel_);
    return index;
}

void ActionSheet::styleButton(Button& button, int index) {
    button.setBackgroundColor(Color::white());
    // Blue that reads at 4.5 : 1 or better on the white sheet.
    button.setTitleColor(index == destructiveButtonIndex_ ? Color::red() : Color::fromBytes(0, 102, 214));
    button.titleLabel().setFont(index == cancelButtonIndex_ ? Font::boldSystemFont(20)
                                                            : Font::systemFont(20));
}

void ActionSheet::showInView(View& view) {
    // The sheet covers the view's window when there is one, and otherwise just the view.
    join(view.window() != nullptr ? static_cast<View*>(view.window()) : &view);
}

void ActionSheet::layoutSubviews() {
    const Rect area = bounds();
    // Clamped at zero so bounds narrower than the two insets do not give a negative width.
    const double width = std::max(0.0, area.width() - 2 * kInset);
    double y = 0;
    if (!titleLabel_->isHidden()) {
        const Size size = titleLabel_->sizeThatFits(Size{width - 2 * kInset, 0});
        titleLabel_->setFrame(Rect(kInset, 12, width - 2 * kInset, size.height));
        // Leaves 12 points above and 12 below the title.
        y = size.height + 24;
    }
    // The choices in index order, then the cancel button apart from them.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (static_cast<int>(i) == cancelButtonIndex_) {
            continue;
        }
        buttons_[i]->setFrame(Rect(0, y, width, kSheetButtonHeight));
        y += kSheetButtonHeight;
    }
    // Example: a 30-point title, two choices and cancel give y values of 54, 98 and 142, then 150
    // after the gap, and 194 in all.
    if (auto cancel = buttonAtIndex(cancelButtonIndex_)) {
        y += kGap;
        cancel->setFrame(Rect(0, y, width, kSheetButtonHeight));
        y += kSheetButtonHeight;
    }
    // The panel is exactly as tall as its content and sits kInset above the bottom of the sheet's
    // bounds.
    panel_->setFrame(Rect(area.x() + kInset, area.y() + area.height() - y - kInset, width, y));
}

std::string ActionSheet::descriptionDetails() const {
    // Produces, for example, title="T" buttons=["Delete", "A", "Cancel"] destructive=0 cancel=2,
    // leaving out any special index that is -1.
    std::string out = "title=" + quoted(title_) + " buttons=[";
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        out += (i == 0 ? "" : ", ") + quoted(buttonTitles_[i]);
    }
    out += "]";
    if (destructiveButtonIndex_ >= 0) {
        out += " destructive=" + std::to_string(destructiveButtonIndex_);
    }
    if (cancelButtonIndex_ >= 0) {
        out += " cancel=" + std::to_string(cancelButtonIndex_);
    }
    return out;
}

void ActionSheet::describeOnScreen(ScreenDescription& screen) const {
    // Nothing is described while the sheet is not visible.
    if (isVisible()) {
        screen.panel(*this, panelText(title(), "", buttonTitles()));
    }
}

}  // namespace platform
