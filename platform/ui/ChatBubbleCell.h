#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ChatViewDataSource.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class ImageView;
class Label;
class LongPressGestureRecognizer;

// Everything one row of a chat shows, as the chat view gathered it from its data source.
struct ChatMessageContent {
    ChatBubbleSide side = ChatBubbleSide::Outgoing;
    ChatMediaType media = ChatMediaType::None;
    std::optional<std::string> text;
    std::optional<Picture> image;
    std::optional<std::string> senderName;
    std::optional<std::string> timeStamp;
    std::optional<Picture> avatar;
};

// One message of a chat: its time stamp centred on top, the sender's name above the bubble, and
// the bubble itself, on the left for incoming messages and on the right for outgoing ones. A text
// bubble wraps its text within kMaxTextWidth; a photo is scaled down to fit kMaxPhotoSide,
// keeping its shape. A photo bubble has a long-press recogniser (the chat view listens to it).
class ChatBubbleCell : public TableViewCell {
public:
    static constexpr char kIdentifier[] = "ChatBubbleCell";
    static constexpr char kIncomingBubbleImage[] = "chat_bubble_incoming";
    static constexpr char kOutgoingBubbleImage[] = "chat_bubble_outgoing";

    static constexpr double kMargin = 10;
    static constexpr double kTimeHeight = 20;
    static constexpr double kNameHeight = 16;
    static constexpr double kSmallFontSize = 12;
    static constexpr double kTextFontSize = 15;
    static constexpr double kMaxTextWidth = 200;
    static constexpr double kTextPaddingX = 12;
    static constexpr double kTextPaddingY = 8;
    static constexpr double kMaxPhotoSide = 160;
    static constexpr double kAvatarSide = 36;
    // The height of an empty bubble (a message with neither text nor photo).
    static constexpr double kEmptyBubbleHeight = 20;

    ChatBubbleCell();
    ~ChatBubbleCell() override;

    // The row's height at the table's width.
    static double heightFor(const ChatMessageContent& content, double width);
    // The bubble's size for the content.
    static Size bubbleSize(const ChatMessageContent& content);

    void setContent(ChatMessageContent content);
    const ChatMessageContent& content() const { return content_; }

    const std::shared_ptr<Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<Label>& nameLabel() const { return nameLabel_; }
    // The bubble: its background image, with the text or the photo inside.
    const std::shared_ptr<ImageView>& bubbleView() const { return bubbleView_; }
    const std::shared_ptr<Label>& messageLabel() const { return messageLabel_; }
    const std::shared_ptr<ImageView>& photoView() const { return photoView_; }
    const std::shared_ptr<ImageView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<LongPressGestureRecognizer>& photoPress() const { return photoPress_; }

    void layoutSubviews() override;
    void prepareForReuse() override;
    // "in|out  name  time  text" or "[photo W×H]" in place of the text.
    void describeInRow(std::vector<std::string>& texts) const override;

private:
    ChatMessageContent content_;
    std::shared_ptr<Label> timeLabel_;
    std::shared_ptr<Label> nameLabel_;
    std::shared_ptr<ImageView> bubbleView_;
    std::shared_ptr<Label> messageLabel_;
    std::shared_ptr<ImageView> photoView_;
    std::shared_ptr<ImageView> avatarView_;
    std::shared_ptr<LongPressGestureRecognizer> photoPress_;
};

}  // namespace platform
