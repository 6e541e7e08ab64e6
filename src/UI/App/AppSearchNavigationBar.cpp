/*
 * Draws a custom navigation bar with a title, optional left, right and back buttons, and an
 * optional view that replaces the title. From system major version 7 the bar starts at y 0 and
 * grows 20 points so its content clears the status bar; older systems place it 20 points down
 * instead. When that view is a text field, its events and the buttons go to a weakly held
 * delegate. The field narrows after a delay to reveal the right (cancel) button.
 * recoverTextFieldFrame widens it again and cancels any narrowing still waiting. The destructor
 * removes each target registered under this.
 */
#include "src/UI/App/AppSearchNavigationBar.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

constexpr double kBarStatusOffset = 20;
constexpr char kBarStatusBandColour[] = "316cbc";
constexpr int kBarFullScreenMajorVersion = 7;
constexpr double kBarTitleHalfWidth = 50;
constexpr double kBarTitleFontSize = 17;
constexpr char kBarLineImage[] = "news_line";
constexpr char kBarBackImage[] = "top-back";
constexpr char kBarBackTitle[] = "返回";
constexpr double kBarBackSize = 44;
constexpr double kBarRightGap = 7;
constexpr double kBarRightExtra = 5;
constexpr double kBarFieldGap = 5;
// The field's width is the bar's less the left button and this, with the cancel button hidden or
// shown.
constexpr double kBarWideFieldInset = 25;
constexpr double kBarNarrowFieldInset = 64;
// The field keeps its text this far in, as the one-line fields of the other screens do.
constexpr double kBarSpacerWidth = 8;
constexpr char kBarSearchImage[] = "search";
constexpr double kBarSearchIconSize = 17;

bool barFullScreen() {
    return platform::AppEnvironment::current().device().systemMajorVersion() >= kBarFullScreenMajorVersion;
}

// For a frame (0, 0, 320, 44): version 7 or later gives (0, 0, 320, 64), and older systems give
// (0, 20, 320, 44).
platform::Rect barFrame(platform::Rect frame) {
    return barFullScreen() ? platform::Rect(frame.x(), 0, frame.width(), frame.height() + kBarStatusOffset)
                           : platform::Rect(frame.x(), kBarStatusOffset, frame.width(), frame.height());
}

}  // namespace

AppSearchNavigationBar::AppSearchNavigationBar(platform::Rect frame) : platform::View(barFrame(frame)) {
    initSubView();
}

AppSearchNavigationBar::~AppSearchNavigationBar() {
    // Buttons that were never set are null and skipped.
    for (const auto& button : {leftBtn_, rightBtn_, backBtn_, searchButton_}) {
        if (button) {
            button->removeTarget(this);
        }
    }
    if (textField_) {
        textField_->removeTarget(this);
    }
}

// Every child's y adds this, so content sits below the status room when the bar covers it.
double AppSearchNavigationBar::statusOffset() const {
    return barFullScreen() ? kBarStatusOffset : 0;
}

void AppSearchNavigationBar::initSubView() {
    const double s = statusOffset();
    const platform::Rect bounds = this->bounds();
    titleaLabel_ = platform::View::make<platform::Label>(
        platform::Rect(frame().midX() - kBarTitleHalfWidth, s, 2 * kBarTitleHalfWidth, bounds.height() - s));
    titleaLabel_->setBackgroundColor(platform::Color::blue());
    titleaLabel_->setFont(platform::Font::systemFont(kBarTitleFontSize));
    titleaLabel_->setTextAlignment(platform::TextAlignment::Center);
    addSubview(titleaLabel_);
    bottomImageView_ = platform::View::make<platform::ImageView>(
        platform::Rect(0, bounds.height() - 1, platform::AppEnvironment::current().device().screenWidth, 1));
    bottomImageView_->setImageNamed(kBarLineImage);
    addSubview(bottomImageView_);
    backgroundImage_ = platform::View::make<platform::ImageView>(bounds);
    // Index 0 keeps the background image behind every other child.
    insertSubview(backgroundImage_, 0);
    // Under the status bar, the blue band every screen's navigation bar shows there.
    if (s > 0) {
        auto statusBand = platform::View::make<platform::View>(platform::Rect(0, 0, bounds.width(), s));
        statusBand->setBackgroundColor(colorWithHexString(kBarStatusBandColour));
        statusBand->setUserInteractionEnabled(false);
        // Index 1 puts the band just above the background image but under the title and buttons.
        insertSubview(statusBand, 1);
    }
}

void AppSearchNavigationBar::popScreen() {
    auto screen = currentVC_.lock();
    // Nothing is popped when the screen is gone or has no navigation controller.
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (navigation) {
        navigation->popViewController(false);
    }
}

void AppSearchNavigationBar::setLeftButton(std::shared_ptr<platform::Button> button) {
    // Replacing an existing left button also removes the back button; setting the first left
    // button leaves the back button alone.
    if (leftBtn_) {
        leftBtn_->removeTarget(this);
        leftBtn_->removeFromSuperview();
        if (backBtn_) {
            backBtn_->removeTarget(this);
            backBtn_->removeFromSuperview();
            backBtn_.reset();
        }
    }
    leftBtn_ = std::move(button);
    // Passing null just clears the left button.
    if (!leftBtn_) {
        return;
    }
    leftBtn_->addTarget(
        this, [this](platform::Control&) { popScreen(); }, platform::ControlEventTouchUpInside);
    const platform::Rect own = leftBtn_->frame();
    // Pinned to the left edge below the status room, keeping the button's own size.
    leftBtn_->setFrame(platform::Rect(0, statusOffset(), own.width(), own.height()));
    if (auto arrow = platform::Picture::named(kBarBackImage)) {
        auto image = platform::View::make<platform::ImageView>(*arrow);
        // Centred on the button (its centre in the bar, moved up by the status room).
        const platform::Rect placed = leftBtn_->frame();
        image->setCenter(platform::Point(placed.midX(), placed.midY() - kBarStatusOffset));
        leftBtn_->addSubview(image);
    }
    addSubview(leftBtn_);
}

void AppSearchNavigationBar::setRighButton(std::shared_ptr<platform::Button> button) {
    if (rightBtn_) {
        rightBtn_->removeTarget(this);
        rightBtn_->removeFromSuperview();
    }
    rightBtn_ = std::move(button);
    if (!rightBtn_) {
        return;
    }
    rightBtn_->addTarget(
        this,
        [this](platform::Control&) {
            if (auto delegate = delegate_.lock()) {
                delegate->cancelButtonWasBeat();
            }
        },
        platform::ControlEventTouchUpInside);
    const platform::Rect own = rightBtn_->frame();
    // For a 320-point bar and a 50-point button: x = 320 - 50 - 7 = 263, and the width grows to
    // 55, so the button spans 263 to 318.
    rightBtn_->setFrame(platform::Rect(bounds().width() - own.width() - kBarRightGap, statusOffset(),
                                       own.width() + kBarRightExtra, own.height()));
    addSubview(rightBtn_);
}

void AppSearchNavigationBar::showCoverViewOnTitleView(std::shared_ptr<platform::View> view) {
    // A null view changes nothing and keeps the title.
    if (!view) {
        return;
    }
    if (titleaLabel_) {
        titleaLabel_->removeFromSuperview();
    }
    // Without a left button the view starts 5 points in. With a 44-point one on a 320-point bar,
    // it gets x 49 and width 320 - 44 - 25 = 251.
    const double leftWidth = leftBtn_ ? leftBtn_->frame().width() : 0;
    const double leftEdge = leftBtn_ ? leftBtn_->frame().maxX() : 0;
    const platform::Rect own = view->frame();
    // The view's own y is kept and shifted by the status room.
    view->setFrame(platform::Rect(leftEdge + kBarFieldGap, own.y() + statusOffset(),
                                  bounds().width() - leftWidth - kBarWideFieldInset, own.height()));
    addSubview(view);
    judgeViewType(view);
}

void AppSearchNavigationBar::judgeViewType(const std::shared_ptr<platform::View>& view) {
    auto field = std::dynamic_pointer_cast<platform::TextField>(view);
    // Views other than text fields are only placed; they get no delegate or handlers.
    if (!field) {
        return;
    }
    textField_ = field;
    // The bar becomes the field's delegate through a weak reference, so the field does not keep
    // the bar alive.
    textField_->setDelegate(std::weak_ptr<platform::TextFieldDelegate>(platform::weakSelf(this)));
    // Starting to edit both schedules the narrowing and tells the delegate the field was touched.
    textField_->addTarget(
        this,
        [this](platform::Control&) {
            changeTextFieldFrame();
            if (auto delegate = delegate_.lock()) {
                delegate->textFieldWasBeat();
            }
        },
        platform::ControlEventEditingDidBegin);
    auto spacer = platform::View::make<platform::View>(
        platform::Rect(0, 0, kBarSpacerWidth, textField_->frame().height()));
    spacer->setBackgroundColor(platform::Color::clear());
    textField_->setLeftView(spacer);
    textField_->setLeftViewMode(platform::TextFieldViewMode::Always);
    searchButton_ =
        platform::View::make<platform::Button>(platform::Rect(0, 0, kBarSearchIconSize, kBarSearchIconSize));
    searchButton_->setBackgroundImage(kBarSearchImage);
    searchButton_->addTarget(
        this,
        [this](platform::Control&) {
            if (auto delegate = delegate_.lock()) {
                delegate->searchButtonWasBeat();
            }
        },
        platform::ControlEventTouchUpInside);
    // The search button is the field's right view and is always shown; touching it reports a
    // search as Return does.
    textField_->setRightView(searchButton_);
    textField_->setRightViewMode(platform::TextFieldViewMode::Always);
}

void AppSearchNavigationBar::changeTextFieldFrame() {
    // The change shows at once, at the end of a 0.6 s wait.
    narrowing_ = platform::AppEnvironment::current().mainLoop().after(
        kCancelDelay, platform::bindWeak(this, [](AppSearchNavigationBar& self) {
            if (!self.textField_) {
                return;
            }
            const double leftWidth = self.leftBtn_ ? self.leftBtn_->frame().width() : 0;
            const double leftEdge = self.leftBtn_ ? self.leftBtn_->frame().maxX() : 0;
            const platform::Rect own = self.textField_->frame();
            // Narrow width: with a 44-point left button on a 320-point bar, 320 - 44 - 64 = 212
            // against the wide 251, leaving 39 points for the cancel button.
            self.textField_->setFrame(platform::Rect(leftEdge + kBarFieldGap, own.y(),
                                                     self.bounds().width() - leftWidth - kBarNarrowFieldInset,
                                                     own.height()));
            if (self.rightBtn_) {
                self.rightBtn_->setHidden(false);
            }
        }));
}

void AppSearchNavigationBar::recoverTextFieldFrame() {
    // A narrowing still waiting would show the cancel button again after this.
    narrowing_.cancel();
    if (!textField_) {
        return;
    }
    const double leftWidth = leftBtn_ ? leftBtn_->frame().width() : 0;
    const double leftEdge = leftBtn_ ? leftBtn_->frame().maxX() : 0;
    const platform::Rect own = textField_->frame();
    const platform::Rect wide(leftEdge + kBarFieldGap, own.y(),
                              bounds().width() - leftWidth - kBarWideFieldInset, own.height());
    // Hiding the cancel button and widening the field happen in the same animation block.
    platform::Animation::animate(kRecoverDuration, [this, wide] {
        if (rightBtn_) {
            rightBtn_->setHidden(true);
        }
        textField_->setFrame(wide);
    });
}

void AppSearchNavigationBar::setBackButton() {
    if (backBtn_) {
        backBtn_->removeTarget(this);
        backBtn_->removeFromSuperview();
    }
    // Each call replaces any earlier back button with a new 44 x 44 one at the left edge, below
    // the status room.
    backBtn_ =
        platform::View::make<platform::Button>(platform::Rect(0, statusOffset(), kBarBackSize, kBarBackSize));
    backBtn_->setTitle(kBarBackTitle);
    backBtn_->setTitleColor(platform::Color::black());
    backBtn_->setBackgroundColor(platform::Color::gray());
    backBtn_->addTarget(
        this, [this](platform::Control&) { popScreen(); }, platform::ControlEventTouchUpInside);
    addSubview(backBtn_);
}

void AppSearchNavigationBar::setTitleWithWithString(const std::string& title) {
    if (titleaLabel_) {
        titleaLabel_->setText(title);
    }
}

void AppSearchNavigationBar::setBackgroundWithImage(std::optional<platform::Picture> image) {
    backgroundImage_->setImage(std::move(image));
}

void AppSearchNavigationBar::didBeginEditing(platform::TextField& /*field*/) {
    changeTextFieldFrame();
}

std::optional<bool> AppSearchNavigationBar::shouldChangeCharactersInRange(platform::TextField& field,
                                                                          platform::TextRange range,
                                                                          const std::string& replacement) {
    // The text as it will stand, wherever the change is made.
    if (auto delegate = delegate_.lock()) {
        delegate->textFieldIsEditing(
            platform::TextInput::replacing(field.text(), range, replacement).value_or(field.text()));
    }
    return true;
}

std::optional<bool> AppSearchNavigationBar::shouldReturn(platform::TextField& field) {
    if (auto delegate = delegate_.lock()) {
        delegate->searchButtonWasBeat();
    }
    // Return also reports a search; the result is whatever resigning the keyboard returns.
    return field.resignFirstResponder();
}

}  // namespace marlevo
