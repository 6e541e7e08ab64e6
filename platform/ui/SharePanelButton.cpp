/*
 * An icon button with a title under it. Every tap, whether on the inner image button or on the
 * whole view, goes through tap(), which runs the owner's handler first and then the panel's tapped
 * callback.
 */
#include "platform/ui/SharePanelButton.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform {

namespace {

constexpr double kPanelButtonTitleHeight = 20;
constexpr double kPanelButtonTitleSize = 12;

}  // namespace

SharePanelButton::SharePanelButton(std::string title, const std::string& imageName,
                                   std::function<void()> handler)
    : View(Rect(0, 0, kWidth, kHeight)),
      imageButton_(View::make<Button>(Rect(0, 0, kIconSize, kIconSize))),
      titleLabel_(View::make<Label>()),
      handler_(std::move(handler)) {
    imageButton_->setImage(std::string_view(imageName));
    // Captures a raw this; the destructor unregisters it.
    imageButton_->addTarget(
        this, [this](Control&) { tap(); }, ControlEventTouchUpInside);
    titleLabel_->setText(std::move(title));
    titleLabel_->setFont(Font::systemFont(kPanelButtonTitleSize));
    titleLabel_->setTextColor(Color::fromBytes(80, 80, 80));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(imageButton_);
    addSubview(titleLabel_);
}

SharePanelButton::~SharePanelButton() {
    imageButton_->removeTarget(this);
}

void SharePanelButton::tap() {
    // Both may drop this button's last owner.
    auto keep = shared_from_this();
    // The handler runs while the panel is still shown, and the panel closes afterwards; either
    // callback may be empty.
    if (handler_) {
        handler_();
    }
    if (tapped_) {
        tapped_();
    }
}

void SharePanelButton::layoutSubviews() {
    const double width = bounds().width();
    // The icon is centred and the title sits 4 below it: at width 70 the icon is at x 6.5 and the
    // title at y 61.
    imageButton_->setFrame(Rect((width - kIconSize) / 2, 0, kIconSize, kIconSize));
    titleLabel_->setFrame(Rect(0, kIconSize + 4, width, kPanelButtonTitleHeight));
}

std::optional<TapResult> SharePanelButton::acceptTap() {
    tap();
    return TapResult{true, {}};
}

std::vector<std::string> SharePanelButton::shownTexts() const {
    return {titleLabel_->text()};
}

}  // namespace platform
