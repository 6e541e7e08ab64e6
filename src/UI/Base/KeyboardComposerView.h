#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/Value.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class TapGestureRecognizer;
class TextView;
}  // namespace platform

namespace marlevo {

// The comment entry that rides the keyboard: a text view with a cancel and a submit button, laid
// out and styled by the screen that shows it, which may add its own content (the app screen's
// stars). It rests at the bottom edge of its superview, just out of sight; while its text view is
// being written in, a rising keyboard lifts it onto the keyboard's top (0.4 s), and the keyboard
// going away lowers it back out of sight (0.3 s).
class KeyboardComposerView : public platform::View, public platform::GestureRecognizerDelegate {
public:
    static constexpr double kRiseDuration = 0.4;
    static constexpr double kFallDuration = 0.3;

    explicit KeyboardComposerView(platform::Rect frame);
    ~KeyboardComposerView() override;

    const std::shared_ptr<platform::TextView>& textView() const { return textView_; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<platform::Button>& submitButton() const { return submitButton_; }

    // What the two buttons do.
    void setActions(std::function<void()> cancel, std::function<void()> submit);

    // Follows the keyboard's notifications until stopFollowingKeyboard (or the end of the view).
    void followKeyboard();
    void stopFollowingKeyboard();

    // A tap in the view given ends the writing; the tap begins only while the text is being written.
    void endWritingOnTapIn(platform::View& view);

    // Whether the text view is being written in.
    bool isWriting() const;
    // Puts the text view in writing, when it can be.
    void beginWriting();
    // Ends the writing, which lets the keyboard go.
    void endWriting();

    std::optional<bool> gestureRecognizerShouldBegin(platform::GestureRecognizer& recognizer) override;

private:
    void keyboardWillShow(const platform::Value& userInfo);
    void keyboardWillHide();
    void moveTo(double y, double duration);

    std::shared_ptr<platform::TextView> textView_;
    std::shared_ptr<platform::Button> cancelButton_;
    std::shared_ptr<platform::Button> submitButton_;
    std::shared_ptr<platform::TapGestureRecognizer> endTap_;
    std::function<void()> cancel_;
    std::function<void()> submit_;
};

}  // namespace marlevo
