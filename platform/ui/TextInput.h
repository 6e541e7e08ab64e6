#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Control.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

namespace platform {

// A run of characters (code points) of a text.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;

    bool operator==(const TextRange&) const = default;
};

enum class KeyboardType {
    Default,
    AsciiCapable,
    NumbersAndPunctuation,
    Url,
    NumberPad,
    PhonePad,
    EmailAddress
};
// What the return key says it does. The field's delegate decides what it does; by convention Next
// moves on to the next field and Done ends the editing (the keyboard goes away).
enum class ReturnKeyType { Default, Go, Next, Search, Send, Done };

// What text fields and text views share: the text and how it looks, secure entry, the keyboard
// settings, first responder handling and the typing drivers that tests (and the console) use.
//
// Becoming first responder needs an enabled, shown text input in a window; a new first responder
// in a window makes the old one resign. Editing calls run in this order:
//   becoming first responder: should-begin (may refuse), the old first responder's should-end and
//     did-end, did-begin, then the keyboard's will-show when it was down;
//   a change: should-change (may refuse: nothing changes), the change, then did-change;
//   resigning: should-end (may refuse), did-end, then will-hide when no first responder is left.
// Typed text goes at the end of the text; there is no selection. Changes made with setText call
// nothing. Secure text never appears in a description or a log line.
class TextInput : public Control {
public:
    explicit TextInput(Rect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The number of characters (code points) in the text.
    std::size_t textLength() const;
    // The text as the user sees it: a dot a character when the entry is secure.
    std::string displayedText() const;
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) { placeholder_ = std::move(placeholder); }
    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool isSecureTextEntry() const override { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    bool autocorrection() const { return autocorrection_; }
    void setAutocorrection(bool on) { autocorrection_ = on; }

    // Focus.
    bool isFirstResponder() const override { return firstResponder_; }
    bool isEditing() const { return firstResponder_; }
    virtual bool canBecomeFirstResponder() const;
    bool becomeFirstResponder() override;
    bool resignFirstResponder();

    // The text with the range's characters replaced; std::nullopt when the range does not lie within
    // the text. What a delegate asked about a change works out the text the change would leave.
    static std::optional<std::string> replacing(std::string_view text, TextRange range,
                                                std::string_view replacement);

    // Drivers. Each returns whether its change was made. Typing starts editing first when needed
    // (false if that is refused).
    // Replaces the range (characters; it must lie within the text) with the replacement.
    bool replaceText(TextRange range, std::string_view replacement);
    // One keystroke per character; stops at the first refused one.
    bool typeText(std::string_view text) override;
    // The whole text as one change.
    bool paste(std::string_view text);
    // Deletes the last character; false on an empty text.
    bool deleteBackward();
    // The return key.
    bool pressReturn() override = 0;

    // The screen driver's view of the input.
    bool acceptsTyping() const override { return true; }
    void describeOnScreen(ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;
    std::vector<std::string> shownTexts() const override;
    std::optional<TapResult> acceptTap() override;

protected:
    // The colour of the placeholder drawn while the text is empty.
    static const Color kPlaceholderTextColor;
    static constexpr double kCaretWidth = 2;

    // The caret of the input being edited: a bar in the platform's tint blue, kCaretWidth wide,
    // with its left edge at x, from top for height points, kept within the box.
    static void drawCaret(Painter& painter, double x, double top, double height, const Rect& box);

    // The delegate's answers; std::nullopt when it does not answer (or there is no delegate).
    virtual std::optional<bool> askShouldBeginEditing() { return std::nullopt; }
    virtual std::optional<bool> askShouldEndEditing() { return std::nullopt; }
    virtual std::optional<bool> askShouldChange(TextRange, const std::string&) { return std::nullopt; }
    virtual void tellDidBeginEditing() {}
    virtual void tellDidEndEditing() {}
    virtual void tellDidChange() {}

    // Starts editing unless it has begun; false when it cannot.
    bool ensureEditing();
    // "text" (dots when secure), or the placeholder when there is no text, and the editing flag.
    std::string descriptionDetails() const override;
    void didMoveToWindow() override;

private:
    std::string consoleText() const;

    friend class Keyboard;

    // Resigns; asking the delegate when ask is set. A hand-over leaves the keyboard up.
    bool resign(bool ask, bool handingOver);

    std::string text_;
    std::string placeholder_;
    Font font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool secure_ = false;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    bool autocorrection_ = true;
    bool firstResponder_ = false;
};

}  // namespace platform
