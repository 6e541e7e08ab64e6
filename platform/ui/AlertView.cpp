#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The alerts shown and not yet dismissed, oldest first.
struct PendingAlerts {
    std::vector<std::shared_ptr<AlertView>> alerts;
};

PendingAlerts* pendingAlerts() {
    if (!AppEnvironment::exists()) {
        return nullptr;
    }
    return &AppEnvironment::current().singleton<PendingAlerts>();
}

constexpr double kBoxWidth = 270;
constexpr double kTextInset = 16;
constexpr double kButtonHeight = 44;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : delegate_(std::move(delegate)),
      box_(View::make()),
      titleLabel_(View::make<Label>()),
      messageLabel_(View::make<Label>()) {
    setBackgroundColor(Color(0, 0, 0, 0.4));
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    box_->setBackgroundColor(Color::white());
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
        cancelButtonIndex_ = 0;
        buttonTitles_.push_back(std::move(*cancelButtonTitle));
    }
    for (auto& other : otherButtonTitles) {
        buttonTitles_.push_back(std::move(other));
    }
    rebuildButtons();
}

AlertView::~AlertView() {
    // The buttons' actions point at this alert; a button kept by someone else must not reach it.
    for (const auto& button : buttons_) {
        button->removeAllTargets();
    }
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
    rebuildButtons();
    return numberOfButtons() - 1;
}

std::optional<std::string> AlertView::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) {
        return std::nullopt;
    }
    return buttonTitles_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Button> AlertView::buttonAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) {
        return nullptr;
    }
    return buttons_[static_cast<std::size_t>(index)];
}

void AlertView::rebuildButtons() {
    for (const auto& button : buttons_) {
        button->removeAllTargets();
        button->removeFromSuperview();
    }
    buttons_.clear();
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        auto button = View::make<Button>();
        button->setTitle(buttonTitles_[i]);
        button->setTitleColor(Color::fromBytes(0, 122, 255));
        const int index = static_cast<int>(i);
        button->titleLabel().setFont(index == cancelButtonIndex_ ? Font::boldSystemFont(17)
                                                                 : Font::systemFont(17));
        // Removed in the destructor, so the action never outlives this alert.
        button->addTarget(
            this, [this, index](Control&) { pressButton(index); }, ControlEventTouchUpInside);
        box_->addSubview(button);
        buttons_.push_back(std::move(button));
    }
    setNeedsLayout();
}

void AlertView::show() {
    PendingAlerts* list = pendingAlerts();
    if (list == nullptr) {
        Log::warning("AlertView: shown without an app environment; ignored");
        return;
    }
    if (isVisible()) {
        return;
    }
    auto self = std::static_pointer_cast<AlertView>(weak_from_this().lock());
    if (self == nullptr) {
        Log::warning("AlertView: shown without being shared (View::make); ignored");
        return;
    }
    // Takes it back from a fade that is still running.
    ++shows_;
    setAlpha(1);
    setUserInteractionEnabled(true);
    list->alerts.push_back(self);
    if (auto window = Application::shared().keyWindow()) {
        setFrame(window->bounds());
        window->addSubview(self);
        layoutIfNeeded();
    } else {
        Log::warning("AlertView: no key window; the alert waits off screen");
    }
}

bool AlertView::isVisible() const {
    PendingAlerts* list = pendingAlerts();
    return list != nullptr && std::any_of(list->alerts.begin(), list->alerts.end(),
                                          [this](const auto& alert) { return alert.get() == this; });
}

void AlertView::dismiss(int buttonIndex, bool animated) {
    PendingAlerts* list = pendingAlerts();
    if (list == nullptr || !isVisible()) {
        return;
    }
    auto self = std::static_pointer_cast<AlertView>(shared_from_this());
    // Off the list first, so that a delegate dismissing again from willDismiss changes nothing.
    std::erase(list->alerts, self);
    if (auto delegate = this->delegate()) {
        delegate->willDismissWithButtonIndex(*this, buttonIndex);
    }
    if (!animated) {
        finishDismissal(buttonIndex);
        return;
    }
    setUserInteractionEnabled(false);
    const int shows = shows_;
    Animation::animate(
        kFadeDuration, [this] { setAlpha(0); },
        [self, buttonIndex, shows](bool) {
            // Shown again during the fade: it stays.
            if (self->shows_ == shows) {
                self->finishDismissal(buttonIndex);
            }
        });
}

void AlertView::finishDismissal(int buttonIndex) {
    removeFromSuperview();
    if (auto delegate = this->delegate()) {
        delegate->didDismissWithButtonIndex(*this, buttonIndex);
    }
}

bool AlertView::pressButton(int index) {
    if (!isVisible() || !buttonTitleAtIndex(index)) {
        Log::warning("AlertView: no button " + std::to_string(index) + " to press");
        return false;
    }
    auto self = shared_from_this();
    if (auto delegate = this->delegate()) {
        delegate->clickedButtonAtIndex(*this, index);
    }
    dismiss(index, false);
    return true;
}

bool AlertView::pressButton(const std::string& title) {
    const auto found = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (found == buttonTitles_.end()) {
        Log::warning("AlertView: no button \"" + title + "\" to press");
        return false;
    }
    return pressButton(static_cast<int>(found - buttonTitles_.begin()));
}

std::vector<std::shared_ptr<AlertView>> AlertView::pending() {
    PendingAlerts* list = pendingAlerts();
    return list == nullptr ? std::vector<std::shared_ptr<AlertView>>{} : list->alerts;
}

std::shared_ptr<AlertView> AlertView::top() {
    PendingAlerts* list = pendingAlerts();
    return list == nullptr || list->alerts.empty() ? nullptr : list->alerts.back();
}

void AlertView::layoutSubviews() {
    const double textWidth = kBoxWidth - 2 * kTextInset;
    double y = 20;
    for (const auto& label : {titleLabel_, messageLabel_}) {
        if (label->isHidden()) {
            continue;
        }
        const Size size = label->sizeThatFits(Size{textWidth, 0});
        label->setFrame(Rect(kTextInset, y, textWidth, size.height));
        y += size.height + 4;
    }
    y += 16;
    if (buttons_.size() == 2) {
        // Side by side, index 0 on the left.
        for (std::size_t i = 0; i < 2; ++i) {
            buttons_[i]->setFrame(
                Rect(static_cast<double>(i) * kBoxWidth / 2, y, kBoxWidth / 2, kButtonHeight));
        }
        y += kButtonHeight;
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
            button->setFrame(Rect(0, y, kBoxWidth, kButtonHeight));
            y += kButtonHeight;
        }
    }
    const Rect area = bounds();
    box_->setFrame(
        Rect(area.x() + (area.width() - kBoxWidth) / 2, area.y() + (area.height() - y) / 2, kBoxWidth, y));
}

std::string AlertView::descriptionDetails() const {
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

}  // namespace platform
