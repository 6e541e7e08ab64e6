/*
 * Implements the shared text-input behaviour: UTF-8 character counting and offsets,
 * first-responder changes kept in step with the Keyboard, and the typing drivers. Every driver
 * ends in replaceText, which starts editing through ensureEditing, asks the should-change hook,
 * works the change out again on the current text, then tells did-change. becomeFirstResponder and
 * resign keep firstResponder_ and the keyboard's list of inputs in step, and each holds a
 * shared_ptr to the view while the overridable hooks run. Console descriptions come from
 * consoleText, which uses displayedText, so a secure text shows only dots.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

namespace {

constexpr std::string_view kSecureDot = "\u2022";
// Marks the input being typed into on the console.
constexpr const char* kCursor = "|";

// A byte starts a character unless its top two bits are 10, the mark of a UTF-8 continuation byte;
// 0xE2 starts one, 0x80 and 0xA2 continue one.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// Characters are counted by the bytes that do not continue a UTF-8 sequence.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char byte : text) {
        count += startsCharacter(byte) ? 1 : 0;
    }
    return count;
}

// The byte offset where the character with that index begins (the text's size for the index
// just past the end); std::nullopt past that.
std::optional<std::size_t> byteOffset(std::string_view text, std::size_t index) {
    // For "aé" (bytes 61 C3 A9), index 1 gives 1, index 2 gives 3 (the size) and index 3 gives
    // std::nullopt.
    std::size_t seen = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (startsCharacter(text[at])) {
            if (seen == index) {
                return at;
            }
            ++seen;
        }
    }
    return seen == index ? std::optional<std::size_t>(text.size()) : std::nullopt;
}

// The text split into characters, each with the bytes that continue it.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // Starting at 1 makes the first byte always open the first piece, even a stray continuation
    // byte; an empty text gives no pieces.
    for (std::size_t at = 1; at <= text.size(); ++at) {
        if (at == text.size() || startsCharacter(text[at])) {
            out.push_back(text.substr(start, at - start));
            start = at;
        }
    }
    return out;
}

}  // namespace

TextInput::TextInput(Rect frame) : Control(frame) {}

void TextInput::setText(std::string text) {
    text_ = std::move(text);
    setNeedsLayout();
}

const Color TextInput::kPlaceholderTextColor = Color::fromBytes(199, 199, 205);

void TextInput::drawCaret(Painter& painter, double x, double top, double height, const Rect& box) {
    static const Color kCaretBlue = Color::fromBytes(0, 122, 255);
    // In a box narrower than the caret, maxX minus the width falls below minX, so rightmost falls
    // back to minX and clamp's low bound never passes its high one.
    const double rightmost = std::max(box.minX(), box.maxX() - kCaretWidth);
    const double left = std::clamp(x, box.minX(), rightmost);
    painter.fillRoundedRect(Rect(left, top, kCaretWidth, std::min(height, box.height())), 0, kCaretBlue);
}

std::size_t TextInput::textLength() const {
    return characterCount(text_);
}

std::string TextInput::displayedText() const {
    if (!secure_) {
        return text_;
    }
    std::string dots;
    for (std::size_t i = textLength(); i > 0; --i) {
        dots += kSecureDot;
    }
    return dots;
}

bool TextInput::canBecomeFirstResponder() const {
    return window() != nullptr && canBeTouched();
}

bool TextInput::becomeFirstResponder() {
    // An input that is already editing succeeds without asking or telling anything again.
    if (firstResponder_) {
        return true;
    }
    // Only an explicit false refuses; std::nullopt lets editing begin.
    if (!canBecomeFirstResponder() || askShouldBeginEditing() == false) {
        return false;
    }
    // Also keeps the view alive while the delegates called below run.
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    if (!keepAlive) {
        Log::warning("A text input must be made with View::make to become first responder");
        return false;
    }
    Keyboard& keyboard = Keyboard::current();
    if (TextInput* previous = keyboard.firstResponderInWindowOf(*this); previous != nullptr) {
        const std::shared_ptr<View> keepPrevious = previous->weak_from_this().lock();
        // The old input resigns as a hand-over, so the keyboard is not hidden between the two;
        // keepPrevious keeps it alive through its hooks.
        if (!previous->resign(true, true)) {
            return false;
        }
    }
    if (window() == nullptr) {  // a delegate took it off screen meanwhile
        keyboard.hideIfUnused();
        return false;
    }
    // The flag is set and the input added to the keyboard before did-begin, so the delegate
    // already sees it editing; the keyboard shows last.
    firstResponder_ = true;
    keyboard.add(*this);
    tellDidBeginEditing();
    keyboard.show();
    return true;
}

bool TextInput::resignFirstResponder() {
    return resign(true, false);
}

bool TextInput::resign(bool ask, bool handingOver) {
    if (!firstResponder_) {
        return true;
    }
    if (ask && askShouldEndEditing() == false) {
        return false;
    }
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    // Clearing the flag before did-end makes a resign called again from the delegate return true
    // at once.
    firstResponder_ = false;
    Keyboard& keyboard = Keyboard::current();
    keyboard.remove(*this);
    tellDidEndEditing();
    if (!handingOver) {
        keyboard.hideIfUnused();
    }
    return true;
}

void TextInput::didMoveToWindow() {
    // Leaving the window ends editing, whatever the delegate would say.
    if (firstResponder_) {
        // ask is false, so should-end is not asked and cannot refuse.
        resign(false, false);
    }
}

bool TextInput::ensureEditing() {
    return firstResponder_ || becomeFirstResponder();
}

std::optional<std::string> TextInput::replacing(std::string_view text, TextRange range,
                                                std::string_view replacement) {
    // The end index may equal the character count; for "abc", range {1, 2} maps to bytes 1..3,
    // while {1, 5} gives std::nullopt.
    const std::optional<std::size_t> begin = byteOffset(text, range.location);
    const std::optional<std::size_t> end =
        begin ? byteOffset(text, range.location + range.length) : std::nullopt;
    if (!begin || !end) {
        return std::nullopt;
    }
    std::string result(text.substr(0, *begin));
    result.append(replacement);
    result.append(text.substr(*end));
    return result;
}

bool TextInput::replaceText(TextRange range, std::string_view replacement) {
    if (!ensureEditing()) {
        return false;
    }
    // Tests the range against the current text before asking, with an empty replacement only to
    // check its bounds.
    if (!replacing(text_, range, {})) {
        Log::warning("Text change outside the text ignored");
        return false;
    }
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    const std::string replacementText(replacement);
    if (askShouldChange(range, replacementText) == false) {
        return false;
    }
    // The delegate may have changed the text; apply the change only where it still fits.
    std::optional<std::string> changed = replacing(text_, range, replacementText);
    if (!changed) {
        return false;
    }
    text_ = std::move(*changed);
    setNeedsLayout();
    tellDidChange();
    return true;
}

bool TextInput::typeText(std::string_view text) {
    if (!ensureEditing()) {
        return false;
    }
    for (std::string_view character : characters(text)) {
        // Each character goes at the end of the text as it is then, so changes a delegate makes
        // between keystrokes are kept; a refusal drops the rest.
        if (!replaceText(TextRange{textLength(), 0}, character)) {
            return false;
        }
    }
    return true;
}

bool TextInput::paste(std::string_view text) {
    return replaceText(TextRange{textLength(), 0}, text);
}

bool TextInput::deleteBackward() {
    if (!ensureEditing()) {
        return false;
    }
    const std::size_t length = textLength();
    if (length == 0) {
        return false;
    }
    // The last code point, not the last byte: on "aé" this removes both bytes C3 A9.
    return replaceText(TextRange{length - 1, 1}, "");
}

std::string TextInput::descriptionDetails() const {
    std::string out;
    if (text_.empty()) {
        // An empty text shows its placeholder (or ""), so the secure dots appear only when there
        // is text.
        out = placeholder_.empty() ? "\"\"" : "placeholder=\"" + placeholder_ + "\"";
    } else if (secure_) {
        out = "\"";
        for (std::size_t i = textLength(); i > 0; --i) {
            out += kSecureDot;
        }
        out += "\"";
    } else {
        out = "\"" + text_ + "\"";
    }
    if (secure_) {
        out += " secure";
    }
    if (firstResponder_) {
        out += " editing";
    }
    if (!isEnabled()) {
        out += " disabled";
    }
    return out;
}

// "<placeholder: text|>": the text (dots when secure) after the placeholder, the cursor while
// editing; the placeholder alone in parentheses when there is no text.
std::string TextInput::consoleText() const {
    std::string value = displayedText();
    if (firstResponder_) {
        value += kCursor;
    }
    std::string text;
    if (placeholder_.empty()) {
        text = value;
    } else if (value.empty()) {
        text = "(" + placeholder_ + ")";
    } else {
        text = placeholder_ + ": " + value;
    }
    // For placeholder "Name", text "Bo" while editing, the text is "Name: Bo|"; with no text and
    // no editing it is "(Name)".
    return "<" + ScreenDescription::withTag(std::move(text), *this) + ">";
}

void TextInput::describeOnScreen(ScreenDescription& screen) const {
    if (screen.shows(*this)) {
        screen.line(consoleText());
    }
}

void TextInput::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back(consoleText());
}

std::vector<std::string> TextInput::shownTexts() const {
    if (placeholder_.empty()) {
        return {text_};
    }
    return {text_, placeholder_};
}

std::optional<TapResult> TextInput::acceptTap() {
    auto result = Control::acceptTap();
    // Only a tap the control took starts editing; whether becoming first responder succeeds does
    // not change the returned result.
    if (result && result->taken) {
        becomeFirstResponder();
    }
    return result;
}

}  // namespace platform
