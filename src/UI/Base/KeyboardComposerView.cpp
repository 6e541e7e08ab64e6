/*
 * Moves a comment panel with the keyboard. followKeyboard registers for the keyboard's show and
 * hide notifications, which call keyboardWillShow and keyboardWillHide. These compute a y in the
 * superview, and moveTo animates the frame there. The button lambdas call the actions set by
 * setActions. The optional end tap gates itself through gestureRecognizerShouldBegin on isWriting.
 * The destructor removes the button targets, the tap target and the observers, since the button
 * lambdas capture this plainly.
 */
#include "src/UI/Base/KeyboardComposerView.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"

namespace marlevo {

KeyboardComposerView::KeyboardComposerView(platform::Rect frame)
    : View(frame),
      textView_(platform::View::make<platform::TextView>()),
      cancelButton_(platform::View::make<platform::Button>()),
      submitButton_(platform::View::make<platform::Button>()) {
    // The lambdas read cancel_ and submit_ at tap time, so setActions may come before or after;
    // with none set, a tap does nothing.
    cancelButton_->addTarget(
        this,
        [this](platform::Control&) {
            if (cancel_) {
                cancel_();
            }
        },
        platform::ControlEventTouchUpInside);
    submitButton_->addTarget(
        this,
        [this](platform::Control&) {
            if (submit_) {
                submit_();
            }
        },
        platform::ControlEventTouchUpInside);
    addSubview(textView_);
    addSubview(cancelButton_);
    addSubview(submitButton_);
}

KeyboardComposerView::~KeyboardComposerView() {
    cancelButton_->removeTarget(this);
    submitButton_->removeTarget(this);
    if (endTap_) {
        endTap_->removeTarget(this);
    }
    stopFollowingKeyboard();
}

void KeyboardComposerView::setActions(std::function<void()> cancel, std::function<void()> submit) {
    cancel_ = std::move(cancel);
    submit_ = std::move(submit);
}

void KeyboardComposerView::followKeyboard() {
    platform::NotificationCenter& center = platform::AppEnvironment::current().notificationCenter();
    // Removing first means a second followKeyboard does not register each notification twice.
    center.removeObserver(this);
    center.addObserver(
        std::string(platform::kKeyboardWillShowNotification), nullptr,
        platform::bindWeak(this,
                           [](KeyboardComposerView& composer, const platform::Notification& notification) {
                               composer.keyboardWillShow(notification.userInfo);
                           }),
        this);
    center.addObserver(
        std::string(platform::kKeyboardWillHideNotification), nullptr,
        platform::bindWeak(this, [](KeyboardComposerView& composer,
                                    const platform::Notification&) { composer.keyboardWillHide(); }),
        this);
}

void KeyboardComposerView::stopFollowingKeyboard() {
    // The check lets the destructor run when the app environment no longer exists.
    if (platform::AppEnvironment::exists()) {
        platform::AppEnvironment::current().notificationCenter().removeObserver(this);
    }
}

void KeyboardComposerView::endWritingOnTapIn(platform::View& view) {
    // The tap's target and its delegate are weak references to this view, so the recognizer, added
    // to the given view, does not keep the panel alive.
    auto self = platform::sharedSelf(this);
    endTap_ = std::make_shared<platform::TapGestureRecognizer>();
    endTap_->addTarget(std::weak_ptr<const void>(self),
                       platform::bindWeak(this, [](KeyboardComposerView& composer,
                                                   platform::GestureRecognizer&) { composer.endWriting(); }));
    endTap_->setDelegate(std::weak_ptr<platform::GestureRecognizerDelegate>(self));
    view.addGestureRecognizer(endTap_);
}

bool KeyboardComposerView::isWriting() const {
    return textView_->isFirstResponder();
}

void KeyboardComposerView::beginWriting() {
    if (textView_->canBecomeFirstResponder()) {
        textView_->becomeFirstResponder();
    }
}

void KeyboardComposerView::endWriting() {
    if (textView_->isFirstResponder()) {
        textView_->resignFirstResponder();
    }
}

std::optional<bool> KeyboardComposerView::gestureRecognizerShouldBegin(
    platform::GestureRecognizer& /*recognizer*/) {
    // The end tap begins only while writing, so taps in that view are not taken as end taps when
    // no writing is going on.
    return isWriting();
}

void KeyboardComposerView::keyboardWillShow(const platform::Value& userInfo) {
    const platform::View* host = superview();
    // A keyboard raised while this text view is not being written in, or a panel not yet in a
    // superview, moves nothing.
    if (host == nullptr || !isWriting()) {
        return;
    }
    const std::optional<platform::Rect> keyboard = platform::Keyboard::endFrame(userInfo);
    // With no end frame the keyboard height counts as 0, and the panel rests on the superview's
    // bottom edge.
    const double keyboardHeight = keyboard ? keyboard->height() : 0;
    // Example: host 568 high, panel 50 high and keyboard 216 high give y = 568 - 50 - 216 = 302.
    moveTo(host->frame().height() - frame().height() - keyboardHeight, kRiseDuration);
}

void KeyboardComposerView::keyboardWillHide() {
    if (const platform::View* host = superview()) {
        // A y equal to the host's height puts the panel's top on the host's bottom edge, just out
        // of sight; unlike the rise, this runs whether or not writing is going on.
        moveTo(host->frame().height(), kFallDuration);
    }
}

void KeyboardComposerView::moveTo(double y, double duration) {
    // The animation holds the panel weakly, so a panel gone before the animation runs is not
    // touched.
    std::weak_ptr<platform::View> panel = shared_from_this();
    platform::Animation::animate(duration, [panel, y] {
        if (auto shown = panel.lock()) {
            const platform::Rect frame = shown->frame();
            shown->setFrame(platform::Rect(frame.x(), y, frame.width(), frame.height()));
        }
    });
}

}  // namespace marlevo
