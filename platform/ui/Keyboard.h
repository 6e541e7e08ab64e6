#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace platform {

class TextInput;
class Value;
class View;

// The keyboard notifications, posted on the environment's notification centre with no sender.
inline constexpr std::string_view kKeyboardWillShowNotification = "KeyboardWillShow";
inline constexpr std::string_view kKeyboardWillHideNotification = "KeyboardWillHide";
// userInfo keys: the keyboard's frame on screen when it has come (a dictionary with "x", "y",
// "width" and "height"), and the seconds its movement takes.
inline constexpr std::string_view kKeyboardFrameEndUserInfoKey = "KeyboardFrameEnd";
inline constexpr std::string_view kKeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDuration";

// The on-screen keyboard and the first responders. Each window has at most one text input as its
// first responder; the keyboard is up while any window has one. It comes up (will-show) when a
// text input becomes first responder with no keyboard up, and goes (will-hide) when the last one
// resigns; a hand-over from one text input to another leaves it up and posts nothing.
class Keyboard {
public:
    static constexpr double kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;

    // The current environment's keyboard.
    static Keyboard& current();

    bool isVisible() const { return visible_; }
    // Where the keyboard sits when up: kHeight high across the bottom of the device's screen.
    static Rect frame();
    // The keyboard end frame in a keyboard notification's userInfo.
    static std::optional<Rect> endFrame(const Value& userInfo);

    // The first responder in the view's window, or nullptr.
    TextInput* firstResponderInWindowOf(const View& view) const;
    // Any first responder, or nullptr.
    TextInput* firstResponder() const;
    // Asks the first responder inside the view (the view itself included) to resign; with force,
    // it resigns without asking its delegate. True when none is left there.
    bool endEditing(const View& view, bool force = false);

private:
    friend class TextInput;

    void add(TextInput& input);
    void remove(const TextInput& input);
    // Posts will-show unless the keyboard is up.
    void show();
    // Posts will-hide when the keyboard is up and no first responder is left.
    void hideIfUnused();
    void post(std::string_view name) const;
    std::vector<std::shared_ptr<TextInput>> liveResponders() const;

    std::vector<std::weak_ptr<TextInput>> responders_;
    bool visible_ = false;
};

}  // namespace platform
