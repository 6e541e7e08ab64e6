/*
 * Lays out the bar under a chat, with background, camera button, text field and send button in one
 * row, and keeps the send button enabled only while the field holds more than white space. trimmed
 * strips the UTF-8 sequences listed in kInputBarSpaces from both ends of the text, matching each
 * as a whole. updateSendButton applies it on every edit through the field's editing-changed
 * target.
 */
#include "platform/ui/ChatInputBar.h"

#include <array>
#include <string_view>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"

namespace platform {

namespace {

constexpr double kInputBarGap = 6;
constexpr double kCameraSide = 32;
constexpr double kSendWidth = 52;
constexpr double kFieldHeight = 32;
constexpr double kFieldInset = 8;

// White space and line breaks, as UTF-8: the ASCII ones, then NEL, no-break space, the line and
// paragraph separators and the ideographic space.
constexpr std::array<std::string_view, 11> kInputBarSpaces{
    " ",        "\t",       "\n",           "\r",           "\v",          "\f",
    "\xC2\x85", "\xC2\xA0", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE3\x80\x80"};

// Returns the byte length of the listed space starting at at, or 0 when none starts there; callers
// keep at below the string's size.
std::size_t spaceAt(const std::string& text, std::size_t at) {
    for (std::string_view space : kInputBarSpaces) {
        if (text.compare(at, space.size(), space) == 0) {
            return space.size();
        }
    }
    return 0;
}

// The same for a space ending just before end; the size check keeps end - size from wrapping below
// zero.
std::size_t spaceEndingAt(const std::string& text, std::size_t end) {
    for (std::string_view space : kInputBarSpaces) {
        if (end >= space.size() && text.compare(end - space.size(), space.size(), space) == 0) {
            return space.size();
        }
    }
    return 0;
}

}  // namespace

ChatInputBar::ChatInputBar(Rect frame)
    : View(frame),
      background_(View::make<ImageView>()),
      cameraButton_(View::make<Button>()),
      textField_(View::make<TextField>()),
      sendButton_(View::make<Button>()) {
    setBackgroundColor(Color(0.96, 0.96, 0.96));
    // Without the named picture only the plain grey set above shows.
    if (auto picture = Picture::named(kBackgroundImage)) {
        background_->setImage(picture->stretchable(EdgeInsets{4, 4, 4, 4}));
    }
    addSubview(background_);

    cameraButton_->setImage(std::string_view(kCameraImage));
    addSubview(cameraButton_);

    textField_->setFont(Font::systemFont(15));
    textField_->setBorderStyle(TextBorderStyle::RoundedRect);
    textField_->setBackgroundColor(Color::white());
    textField_->setReturnKeyType(ReturnKeyType::Send);
    // An empty left view kFieldInset wide indents the text from the rounded border.
    textField_->setLeftView(View::make<View>(Rect(0, 0, kFieldInset, kFieldHeight)));
    textField_->setLeftViewMode(TextFieldViewMode::Always);
    // The target captures this, so the destructor removes it.
    textField_->addTarget(
        this, [this](Control&) { updateSendButton(); }, ControlEventEditingChanged);
    addSubview(textField_);

    sendButton_->setTitle(std::string(kDefaultSendTitle));
    sendButton_->setTitleColor(Color(0.19, 0.42, 0.74));
    sendButton_->setTitleColor(Color::lightGray(), ControlStateDisabled);
    addSubview(sendButton_);
    // Starts disabled, as the field is empty.
    updateSendButton();
}

ChatInputBar::~ChatInputBar() {
    textField_->removeTarget(this);
}

// Skips whole spaces from the front, then from the back but never past begin, so text of only
// spaces gives an empty string; e.g. " hi\t" gives begin 1, end 3 and "hi".
std::string ChatInputBar::trimmed(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = spaceAt(text, begin);
        if (n == 0) {
            break;
        }
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t n = spaceEndingAt(text, end);
        if (n == 0) {
            break;
        }
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::string ChatInputBar::trimmedText() const {
    return trimmed(textField_->text());
}

void ChatInputBar::updateSendButton() {
    sendButton_->setEnabled(!trimmedText().empty());
}

void ChatInputBar::layoutSubviews() {
    const Rect bounds = this->bounds();
    background_->setFrame(bounds);
    const double middle = bounds.height() / 2;
    // At 320×44: camera at x 6, field from 44 to 256 (212 wide), send from 262 to 314, all centred
    // on y 22; the field's width is clamped at zero on narrow bars.
    cameraButton_->setFrame(Rect(kInputBarGap, middle - kCameraSide / 2, kCameraSide, kCameraSide));
    const double fieldX = kInputBarGap * 2 + kCameraSide;
    const double sendX = bounds.width() - kInputBarGap - kSendWidth;
    textField_->setFrame(
        Rect(fieldX, middle - kFieldHeight / 2, std::max(0.0, sendX - kInputBarGap - fieldX), kFieldHeight));
    sendButton_->setFrame(Rect(sendX, middle - kFieldHeight / 2, kSendWidth, kFieldHeight));
}

}  // namespace platform
