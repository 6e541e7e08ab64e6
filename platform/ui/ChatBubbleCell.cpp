/*
 * Draws one chat message as a table cell: an optional centred time stamp, an optional sender name,
 * an optional avatar beside the message, and either a stretched bubble image holding the text or a
 * rounded photo. setContent stores the whole ChatMessageContent, then fills or hides each subview
 * by which parts are present and asks for layout. layoutSubviews stacks the parts from content_.
 * The static bubbleSize and heightFor use the same constants as layoutSubviews, so the height a
 * table gets for some content matches the frames the cell lays out for it.
 */
#include "platform/ui/ChatBubbleCell.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {

constexpr double kBubbleCap = 14;
constexpr double kAvatarGap = 6;
constexpr double kPhotoCornerRadius = 6;

// One font both measures text in bubbleSize and draws it in messageLabel_, so the measured size
// fits what the label shows.
Font bubbleTextFont() {
    return Font::systemFont(ChatBubbleCell::kTextFontSize);
}

// Scales a photo down, never up, to fit a kMaxPhotoSide square while keeping its shape; e.g.
// 640×480 gives scale min(1, 0.25, 0.333) = 0.25 and a 160×120 bubble, while 100×50 stays 100×50.
Size fittedPhotoSize(const Picture& picture) {
    const Size size = picture.size();
    // A picture with no usable size gets the full square rather than a division by zero.
    if (size.width <= 0 || size.height <= 0) {
        return Size{ChatBubbleCell::kMaxPhotoSide, ChatBubbleCell::kMaxPhotoSide};
    }
    const double scale = std::min(
        {1.0, ChatBubbleCell::kMaxPhotoSide / size.width, ChatBubbleCell::kMaxPhotoSide / size.height});
    return Size{std::round(size.width * scale), std::round(size.height * scale)};
}

// An Image message without a picture does not count as a photo; bubbleSize gives it the empty
// bubble.
bool showsPhoto(const ChatMessageContent& content) {
    return content.media == ChatMediaType::Image && content.image.has_value();
}

}  // namespace

ChatBubbleCell::ChatBubbleCell()
    : TableViewCell(TableViewCellStyle::Default, kIdentifier),
      timeLabel_(View::make<Label>()),
      nameLabel_(View::make<Label>()),
      bubbleView_(View::make<ImageView>()),
      messageLabel_(View::make<Label>()),
      photoView_(View::make<ImageView>()),
      avatarView_(View::make<ImageView>()),
      photoPress_(std::make_shared<LongPressGestureRecognizer>()) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    contentView()->setBackgroundColor(Color::clear());

    const Color grey(0.55, 0.55, 0.55);
    timeLabel_->setFont(Font::systemFont(kSmallFontSize));
    timeLabel_->setTextColor(grey);
    timeLabel_->setTextAlignment(TextAlignment::Center);
    nameLabel_->setFont(Font::systemFont(kSmallFontSize));
    nameLabel_->setTextColor(grey);
    messageLabel_->setFont(bubbleTextFont());
    messageLabel_->setNumberOfLines(0);
    // The photo view carries the long-press recogniser and has interaction turned on; setContent
    // enables the recogniser only for photo content.
    photoView_->layer().cornerRadius = kPhotoCornerRadius;
    photoView_->setClipsToBounds(true);
    photoView_->setUserInteractionEnabled(true);
    photoView_->addGestureRecognizer(photoPress_);
    // The text sits inside the bubble view, so its frame in layoutSubviews is relative to the
    // bubble.
    bubbleView_->addSubview(messageLabel_);

    // The bubble and the photo share one frame; setContent keeps just one of them visible.
    for (const auto& view :
         {std::static_pointer_cast<View>(timeLabel_), std::static_pointer_cast<View>(nameLabel_),
          std::static_pointer_cast<View>(bubbleView_), std::static_pointer_cast<View>(photoView_),
          std::static_pointer_cast<View>(avatarView_)}) {
        contentView()->addSubview(view);
    }
}

ChatBubbleCell::~ChatBubbleCell() = default;

Size ChatBubbleCell::bubbleSize(const ChatMessageContent& content) {
    if (showsPhoto(content)) {
        return fittedPhotoSize(*content.image);
    }
    if (content.media == ChatMediaType::Text && content.text) {
        // The 1e6 height bound leaves only the width to limit wrapping.
        const Size text = TextMetrics::sizeWithFont(*content.text, bubbleTextFont(), Size{kMaxTextWidth, 1e6},
                                                    LineBreak::WordWrap);
        // Measured sizes are rounded up before padding; e.g. 150.3×37.2 gives (151+24)×(38+16), a
        // 175×54 bubble.
        return Size{std::ceil(text.width) + 2 * kTextPaddingX, std::ceil(text.height) + 2 * kTextPaddingY};
    }
    // Neither photo nor text, including a Text message with no text: 24 wide, kEmptyBubbleHeight
    // tall.
    return Size{2 * kTextPaddingX, kEmptyBubbleHeight};
}

// Sums the stack layoutSubviews lays out; e.g. time, name, a 54-high bubble and an avatar give
// 5+20+16+54+5 = 100. The width is unused, as no size here depends on it.
double ChatBubbleCell::heightFor(const ChatMessageContent& content, double /*width*/) {
    double height = kMargin / 2;
    if (content.timeStamp) {
        height += kTimeHeight;
    }
    if (content.senderName) {
        height += kNameHeight;
    }
    height += std::max(bubbleSize(content).height, content.avatar ? kAvatarSide : 0.0);
    return height + kMargin / 2;
}

// Every subview is reset from the new content, so a reused cell keeps nothing of its previous row.
void ChatBubbleCell::setContent(ChatMessageContent content) {
    content_ = std::move(content);
    timeLabel_->setText(content_.timeStamp.value_or(""));
    timeLabel_->setHidden(!content_.timeStamp);
    nameLabel_->setText(content_.senderName.value_or(""));
    nameLabel_->setHidden(!content_.senderName);
    const bool incoming = content_.side == ChatBubbleSide::Incoming;
    nameLabel_->setTextAlignment(incoming ? TextAlignment::Left : TextAlignment::Right);
    avatarView_->setImage(content_.avatar);
    avatarView_->setHidden(!content_.avatar);

    // With a photo the bubble is hidden and the recogniser enabled; otherwise the photo is hidden
    // and long presses do nothing.
    const bool photo = showsPhoto(content_);
    photoView_->setImage(photo ? content_.image : std::nullopt);
    photoView_->setHidden(!photo);
    photoPress_->setEnabled(photo);
    bubbleView_->setHidden(photo);
    // Without the named bubble picture the bubble falls back to a plain colour, white for incoming
    // and blue for outgoing, matching the text colours set below.
    if (auto bubble = Picture::named(incoming ? kIncomingBubbleImage : kOutgoingBubbleImage)) {
        bubbleView_->setImage(
            bubble->stretchable(EdgeInsets{kBubbleCap, kBubbleCap, kBubbleCap, kBubbleCap}));
        bubbleView_->setBackgroundColor(std::nullopt);
    } else {
        bubbleView_->setImage(std::nullopt);
        bubbleView_->setBackgroundColor(incoming ? Color::white() : Color(0.19, 0.42, 0.74));
    }
    // Only Text messages put text in the label; any other media clears it.
    messageLabel_->setText(content_.media == ChatMediaType::Text ? content_.text.value_or("") : "");
    messageLabel_->setTextColor(incoming ? Color::black() : Color::white());
    // Frames depend on the content, so layout must run again after each change.
    setNeedsLayout();
}

void ChatBubbleCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const bool incoming = content_.side == ChatBubbleSide::Incoming;
    double y = kMargin / 2;
    if (content_.timeStamp) {
        timeLabel_->setFrame(Rect(0, y, width, kTimeHeight));
        y += kTimeHeight;
    }
    // The margin, plus the avatar and its gap when one is shown: 10 + 36 + 6 = 52.
    const double inset = kMargin + (content_.avatar ? kAvatarSide + kAvatarGap : 0);
    if (content_.senderName) {
        nameLabel_->setFrame(Rect(inset, y, std::max(0.0, width - 2 * inset), kNameHeight));
        y += kNameHeight;
    }
    if (content_.avatar) {
        avatarView_->setFrame(
            Rect(incoming ? kMargin : width - kMargin - kAvatarSide, y, kAvatarSide, kAvatarSide));
    }
    const Size bubble = bubbleSize(content_);
    // At width 320 with an avatar, an outgoing 175-wide bubble starts at 320 - 52 - 175 = 93.
    const double x = incoming ? inset : width - inset - bubble.width;
    const Rect frame(x, y, bubble.width, bubble.height);
    photoView_->setFrame(frame);
    bubbleView_->setFrame(frame);
    // The label fills the bubble minus the padding bubbleSize added, clamped at zero.
    messageLabel_->setFrame(Rect(kTextPaddingX, kTextPaddingY,
                                 std::max(0.0, bubble.width - 2 * kTextPaddingX),
                                 std::max(0.0, bubble.height - 2 * kTextPaddingY)));
}

// Default content hides the photo, disables its recogniser and clears every text.
void ChatBubbleCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    setContent(ChatMessageContent{});
}

void ChatBubbleCell::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back(content_.side == ChatBubbleSide::Incoming ? "in" : "out");
    if (content_.senderName && !content_.senderName->empty()) {
        texts.push_back(*content_.senderName);
    }
    if (content_.timeStamp && !content_.timeStamp->empty()) {
        texts.push_back(*content_.timeStamp);
    }
    if (showsPhoto(content_)) {
        // The picture's own size, not the fitted bubble's, truncated to whole numbers.
        const Size size = content_.image->size();
        texts.push_back("[photo " + std::to_string(static_cast<long long>(size.width)) + "×" +
                        std::to_string(static_cast<long long>(size.height)) + "]");
    } else if (content_.media == ChatMediaType::Text && content_.text) {
        texts.push_back(*content_.text);
    }
}

}  // namespace platform
