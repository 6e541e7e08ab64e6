/*
 * Builds and runs the login screen's two check boxes, save account and auto login. Each is a small
 * button with a tick image, plus a caption button beside it. A box's selected state is what
 * savesAccount and logsInAutomatically report, and the tick image is kept in step with it by hand.
 * A caption tap is passed on as a tap on its box, so both go through the same toggle. Turning auto
 * login on forces the save box ticked and locks it.
 */
#include "src/UI/User/LoginOptionBoxes.h"

#include <string>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/AccountScreenStyle.h"

namespace marlevo {

namespace login_boxes {

// The layout in the screen's 320 points.
constexpr platform::Rect kSaveBoxFrame{20, 140, 24, 24};
constexpr platform::Rect kSaveCaptionFrame{46, 137, 80, 30};
constexpr platform::Rect kAutoBoxFrame{128, 140, 24, 24};
constexpr platform::Rect kAutoCaptionFrame{154, 137, 80, 30};
constexpr double kCaptionFontSize = 14;
constexpr char kCaptionColour[] = "555555";

}  // namespace login_boxes

std::shared_ptr<LoginOptionBoxes> LoginOptionBoxes::create(platform::View& view) {
    using namespace login_boxes;
    auto boxes = std::make_shared<LoginOptionBoxes>();
    boxes->saveAccountBtn_ = platform::View::make<platform::Button>(kSaveBoxFrame);
    boxes->autoLoginBtn_ = platform::View::make<platform::Button>(kAutoBoxFrame);
    boxes->saveCaptionBtn_ = makeCaption(kSaveCaptionFrame, kSaveAccountTitle, kCaptionColour);
    boxes->autoCaptionBtn_ = makeCaption(kAutoCaptionFrame, kAutoLoginTitle, kCaptionColour);
    for (const auto& control :
         {boxes->saveAccountBtn_, boxes->saveCaptionBtn_, boxes->autoLoginBtn_, boxes->autoCaptionBtn_}) {
        view.addSubview(control);
    }
    // Each box's tick image is kept so that it can be shown or hidden as the box toggles.
    boxes->saveBtnImageView_ = AccountScreenStyle::layTick(*boxes->saveAccountBtn_);
    boxes->autoBtnImageView_ = AccountScreenStyle::layTick(*boxes->autoLoginBtn_);
    boxes->connect();
    return boxes;
}

LoginOptionBoxes::~LoginOptionBoxes() {
    // All four buttons had this object registered as their target in connect.
    for (const auto& button : {saveAccountBtn_, autoLoginBtn_, saveCaptionBtn_, autoCaptionBtn_}) {
        if (button) {
            button->removeTarget(this);
        }
    }
}

std::shared_ptr<platform::Button> LoginOptionBoxes::makeCaption(platform::Rect frame, const char* title,
                                                                const char* colour) {
    auto caption = platform::View::make<platform::Button>(frame);
    caption->setTitle(std::string(title));
    caption->setTitleColor(colorWithHexString(colour));
    caption->titleLabel().setFont(platform::Font::systemFont(login_boxes::kCaptionFontSize));
    caption->setContentHorizontalAlignment(platform::ContentHorizontalAlignment::Left);
    return caption;
}

void LoginOptionBoxes::connect() {
    saveAccountBtn_->addTarget(
        this,
        platform::bindWeak(this, [](LoginOptionBoxes& boxes, platform::Control&) { boxes.toggleSave(); }),
        platform::ControlEventTouchUpInside);
    autoLoginBtn_->addTarget(this,
                             platform::bindWeak(this, [](LoginOptionBoxes& boxes,
                                                         platform::Control&) { boxes.toggleAutoLogin(); }),
                             platform::ControlEventTouchUpInside);
    // The captions take taps for their boxes.
    saveCaptionBtn_->addTarget(
        this,
        platform::bindWeak(this,
                           [](LoginOptionBoxes& boxes, platform::Control&) { boxes.saveAccountBtn_->tap(); }),
        platform::ControlEventTouchUpInside);
    autoCaptionBtn_->addTarget(
        this,
        platform::bindWeak(this,
                           [](LoginOptionBoxes& boxes, platform::Control&) { boxes.autoLoginBtn_->tap(); }),
        platform::ControlEventTouchUpInside);
}

bool LoginOptionBoxes::savesAccount() const {
    return saveAccountBtn_->isSelected();
}

bool LoginOptionBoxes::logsInAutomatically() const {
    return autoLoginBtn_->isSelected();
}

// Sets the selected state and the tick together. Setting only one would let the tick show
// something other than what savesAccount reports.
void LoginOptionBoxes::showSaveTicked(bool ticked) {
    saveAccountBtn_->setSelected(ticked);
    AccountScreenStyle::showTick(*saveBtnImageView_, ticked);
}

void LoginOptionBoxes::toggleSave() {
    showSaveTicked(!saveAccountBtn_->isSelected());
}

void LoginOptionBoxes::toggleAutoLogin() {
    // For example, with save unticked, turning auto login on ticks and locks save. Turning it off
    // again unlocks save but leaves it ticked, since nothing here clears it.
    const bool on = !autoLoginBtn_->isSelected();
    autoLoginBtn_->setSelected(on);
    // The save box and its caption are disabled while auto login is on, and enabled again when it
    // goes off.
    saveAccountBtn_->setEnabled(!on);
    saveCaptionBtn_->setEnabled(!on);
    // Logging in by itself at launch needs the saved password.
    if (on) {
        if (!saveAccountBtn_->isSelected()) {
            saveAccountBtn_->setSelected(true);
        }
        // The save tick is shown even when the box was already selected, so the image and the
        // state agree.
        AccountScreenStyle::showTick(*saveBtnImageView_, true);
    }
    AccountScreenStyle::showTick(*autoBtnImageView_, on);
}

}  // namespace marlevo
