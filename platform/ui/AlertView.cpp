/*
 * Builds an alert as a full-size dimmed view with a rounded white box, 270 points wide, that holds
 * a title label, a message label and the buttons. The constructor gives cancel index 0 and appends
 * the other titles. ButtonPanel's rebuildButtons then makes the buttons in the box, styled by
 * styleButton. layoutSubviews stacks the visible labels and puts exactly two buttons side by side,
 * or any other count in a column with cancel moved to the bottom. It then centres the box in the
 * bounds. show() attaches the alert to the application's key window.
 */
#include "platform/ui/AlertView.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

constexpr double kBoxWidth = 270;
constexpr double kTextInset = 16;
constexpr double kAlertButtonHeight = 44;

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : ButtonPanel(std::move(delegate)),
      box_(View::make()),
      titleLabel_(View::make<Label>()),
      messageLabel_(View::make<Label>()) {
    // Translucent black over the full area dims everything below the box.
    setBackgroundColor(Color(0, 0, 0, 0.4));
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    box_->setBackgroundColor(Color::white());
    // Rounds the corners of the box only; the dimmed layer stays square.
    box_->layer().cornerRadius = 7;
    titleLabel_->setFont(Font::boldSystemFont(17));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setNumberOfLines(0);
    messageLabel_->setFont(Font::systemFont(13));
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    addSubview(box_);
    box_->addSubview(titleLabel_);
    box_->addSubview(messageLabel_);
    setTitle(std::move(title));
    setMessage(std::move(message));
    if (cancelButtonTitle) {
        // Cancel is index 0, so the other titles start at 1.
        cancelButtonIndex_ = 0;
        buttonTitles_.push_back(std::move(*cancelButtonTitle));
    }
    // Without a cancel title the other titles start at index 0 instead.
    for (auto& other : otherButtonTitles) {
        buttonTitles_.push_back(std::move(other));
    }
    rebuildButtons(*box_);
}

void AlertView::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    titleLabel_->setHidden(title_.empty());
    setNeedsLayout();
}

void AlertView::setMessage(std::string message) {
    message_ = std::move(message);
    messageLabel_->setText(message_);
    messageLabel_->setHidden(message_.empty());
    setNeedsLayout();
}

int AlertView::addButtonWithTitle(std::string title) {
    buttonTitles_.push_back(std::move(title));
    rebuildButtons(*box_);
    // New titles always go last: a cancel and one other button give the new button index 2.
    return numberOfButtons() - 1;
}

void AlertView::styleButton(Button& button, int index) {
    // A blue that reads at 4.5 : 1 or better on the white box.
    button.setTitleColor(Color::fromBytes(0, 102, 214));
    // Only the cancel button is bold; the index is -1 without one, so then every button is
    // regular.
    button.titleLabel().setFont(index == cancelButtonIndex_ ? Font::boldSystemFont(17)
                                                            : Font::systemFont(17));
}

void AlertView::show() {
    // When there is no key window, a null pointer is passed to join.
    auto window = Application::shared().keyWindow();
    join(window.get());
}

void AlertView::layoutSubviews() {
    const double textWidth = kBoxWidth - 2 * kTextInset;
    // The first visible label starts 20 points down, and each label is followed by a 4-point gap.
    double y = 20;
    for (const auto& label : {titleLabel_, messageLabel_}) {
        if (label->isHidden()) {
            continue;
        }
        const Size size = label->sizeThatFits(Size{textWidth, 0});
        label->setFrame(Rect(kTextInset, y, textWidth, size.height));
        y += size.height + 4;
    }
    // Example: a 21-point title and a 16-point message end at y = 65, so buttons start at 81.
    y += 16;
    // Exactly two buttons always share a row, cancel included, and index 0 goes on the left; the
    // earlier example ends at 125.
    if (buttons_.size() == 2) {
        // Side by side, index 0 on the left.
        for (std::size_t i = 0; i < 2; ++i) {
            buttons_[i]->setFrame(
                Rect(static_cast<double>(i) * kBoxWidth / 2, y, kBoxWidth / 2, kAlertButtonHeight));
        }
        y += kAlertButtonHeight;
    } else {
        // A column in index order, the cancel button last.
        std::vector<std::shared_ptr<Button>> column;
        for (std::size_t i = 0; i < buttons_.size(); ++i) {
            if (static_cast<int>(i) != cancelButtonIndex_) {
                column.push_back(buttons_[i]);
            }
        }
        if (auto cancel = buttonAtIndex(cancelButtonIndex_)) {
            column.push_back(cancel);
        }
        for (const auto& button : column) {
            button->setFrame(Rect(0, y, kBoxWidth, kAlertButtonHeight));
            y += kAlertButtonHeight;
        }
    }
    const Rect area = bounds();
    // The box keeps its 270-point width and is centred both ways in the bounds, its height being
    // the y total.
    box_->setFrame(
        Rect(area.x() + (area.width() - kBoxWidth) / 2, area.y() + (area.height() - y) / 2, kBoxWidth, y));
}

std::string AlertView::descriptionDetails() const {
    // Gives title, message and the quoted button titles, adding cancel=N only when there is a
    // cancel button.
    std::string out = "title=" + quoted(title_) + " message=" + quoted(message_) + " buttons=[";
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        out += (i == 0 ? "" : ", ") + quoted(buttonTitles_[i]);
    }
    out += "]";
    if (cancelButtonIndex_ >= 0) {
        out += " cancel=" + std::to_string(cancelButtonIndex_);
    }
    return out;
}

void AlertView::describeOnScreen(ScreenDescription& screen) const {
    // Nothing is described while the alert is not visible.
    if (isVisible()) {
        screen.panel(*this, panelText(title(), message(), buttonTitles()));
    }
}

}  // namespace platform
