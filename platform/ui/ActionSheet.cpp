#include "platform/ui/ActionSheet.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The sheets shown and not yet dismissed, oldest first.
struct PendingSheets {
    std::vector<std::shared_ptr<ActionSheet>> sheets;
};

PendingSheets* pendingSheets() {
    if (!AppEnvironment::exists()) {
        return nullptr;
    }
    return &AppEnvironment::current().singleton<PendingSheets>();
}

constexpr double kInset = 8;
constexpr double kButtonHeight = 44;
constexpr double kGap = 8;

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

}  // namespace

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle,
                         std::optional<std::string> destructiveButtonTitle,
                         std::vector<std::string> otherButtonTitles)
    : delegate_(std::move(delegate)), panel_(View::make()), titleLabel_(View::make<Label>()) {
    setBackgroundColor(Color(0, 0, 0, 0.4));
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
        cancelButtonIndex_ = numberOfButtons();
        buttonTitles_.push_back(std::move(*cancelButtonTitle));
    }
    rebuildButtons();
}

ActionSheet::~ActionSheet() {
    // The buttons' actions point at this sheet; a button kept by someone else must not reach it.
    for (const auto& button : buttons_) {
        button->removeAllTargets();
    }
}

void ActionSheet::setTitle(std::string title) {
    title_ = std::move(title);
    titleLabel_->setText(title_);
    titleLabel_->setHidden(title_.empty());
    setNeedsLayout();
}

int ActionSheet::addButtonWithTitle(std::string title) {
    int index = numberOfButtons();
    if (cancelButtonIndex_ >= 0) {
        // The cancel button stays last.
        index = cancelButtonIndex_;
        ++cancelButtonIndex_;
    }
    buttonTitles_.insert(buttonTitles_.begin() + index, std::move(title));
    rebuildButtons();
    return index;
}

std::optional<std::string> ActionSheet::buttonTitleAtIndex(int index) const {
    if (index < 0 || index >= numberOfButtons()) {
        return std::nullopt;
    }
    return buttonTitles_[static_cast<std::size_t>(index)];
}

std::shared_ptr<Button> ActionSheet::buttonAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) {
        return nullptr;
    }
    return buttons_[static_cast<std::size_t>(index)];
}

void ActionSheet::rebuildButtons() {
    for (const auto& button : buttons_) {
        button->removeAllTargets();
        button->removeFromSuperview();
    }
    buttons_.clear();
    for (std::size_t i = 0; i < buttonTitles_.size(); ++i) {
        const int index = static_cast<int>(i);
        auto button = View::make<Button>();
        button->setTitle(buttonTitles_[i]);
        button->setBackgroundColor(Color::white());
        button->setTitleColor(index == destructiveButtonIndex_ ? Color::red()
                                                               : Color::fromBytes(0, 122, 255));
        button->titleLabel().setFont(index == cancelButtonIndex_ ? Font::boldSystemFont(20)
                                                                 : Font::systemFont(20));
        // Removed in the destructor, so the action never outlives this sheet.
        button->addTarget(
            this, [this, index](Control&) { pressButton(index); }, ControlEventTouchUpInside);
        panel_->addSubview(button);
        buttons_.push_back(std::move(button));
    }
    setNeedsLayout();
}

void ActionSheet::showInView(View& view) {
    PendingSheets* list = pendingSheets();
    if (list == nullptr) {
        Log::warning("ActionSheet: shown without an app environment; ignored");
        return;
    }
    if (isVisible()) {
        return;
    }
    auto self = std::static_pointer_cast<ActionSheet>(weak_from_this().lock());
    if (self == nullptr) {
        Log::warning("ActionSheet: shown without being shared (View::make); ignored");
        return;
    }
    // Takes it back from a fade that is still running.
    ++shows_;
    setAlpha(1);
    setUserInteractionEnabled(true);
    list->sheets.push_back(self);
    View& host = view.window() != nullptr ? static_cast<View&>(*view.window()) : view;
    setFrame(host.bounds());
    host.addSubview(self);
    layoutIfNeeded();
}

bool ActionSheet::isVisible() const {
    PendingSheets* list = pendingSheets();
    return list != nullptr && std::any_of(list->sheets.begin(), list->sheets.end(),
                                          [this](const auto& sheet) { return sheet.get() == this; });
}

void ActionSheet::dismiss(int buttonIndex, bool animated) {
    PendingSheets* list = pendingSheets();
    if (list == nullptr || !isVisible()) {
        return;
    }
    auto self = std::static_pointer_cast<ActionSheet>(shared_from_this());
    // Off the list first, so that a delegate dismissing again from willDismiss changes nothing.
    std::erase(list->sheets, self);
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

void ActionSheet::finishDismissal(int buttonIndex) {
    removeFromSuperview();
    if (auto delegate = this->delegate()) {
        delegate->didDismissWithButtonIndex(*this, buttonIndex);
    }
}

bool ActionSheet::pressButton(int index) {
    if (!isVisible() || !buttonTitleAtIndex(index)) {
        Log::warning("ActionSheet: no button " + std::to_string(index) + " to press");
        return false;
    }
    auto self = shared_from_this();
    if (auto delegate = this->delegate()) {
        delegate->clickedButtonAtIndex(*this, index);
    }
    dismiss(index, false);
    return true;
}

bool ActionSheet::pressButton(const std::string& title) {
    const auto found = std::find(buttonTitles_.begin(), buttonTitles_.end(), title);
    if (found == buttonTitles_.end()) {
        Log::warning("ActionSheet: no button \"" + title + "\" to press");
        return false;
    }
    return pressButton(static_cast<int>(found - buttonTitles_.begin()));
}

std::vector<std::shared_ptr<ActionSheet>> ActionSheet::pending() {
    PendingSheets* list = pendingSheets();
    return list == nullptr ? std::vector<std::shared_ptr<ActionSheet>>{} : list->sheets;
}

std::shared_ptr<ActionSheet> ActionSheet::top() {
    PendingSheets* list = pendingSheets();
    return list == nullptr || list->sheets.empty() ? nullptr : list->sheets.back();
}

void ActionSheet::layoutSubviews() {
    const Rect area = bounds();
    const double width = std::max(0.0, area.width() - 2 * kInset);
    double y = 0;
    if (!titleLabel_->isHidden()) {
        const Size size = titleLabel_->sizeThatFits(Size{width - 2 * kInset, 0});
        titleLabel_->setFrame(Rect(kInset, 12, width - 2 * kInset, size.height));
        y = size.height + 24;
    }
    // The choices in index order, then the cancel button apart from them.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (static_cast<int>(i) == cancelButtonIndex_) {
            continue;
        }
        buttons_[i]->setFrame(Rect(0, y, width, kButtonHeight));
        y += kButtonHeight;
    }
    if (auto cancel = buttonAtIndex(cancelButtonIndex_)) {
        y += kGap;
        cancel->setFrame(Rect(0, y, width, kButtonHeight));
        y += kButtonHeight;
    }
    panel_->setFrame(Rect(area.x() + kInset, area.y() + area.height() - y - kInset, width, y));
}

std::string ActionSheet::descriptionDetails() const {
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

}  // namespace platform
