#pragma once

#include <optional>
#include <string>

#include "platform/ui/Picture.h"

namespace platform {

class ChatView;

// Which side of the conversation a bubble is on: incoming on the left, outgoing on the right.
enum class ChatBubbleSide { Incoming, Outgoing };
// What a bubble shows.
enum class ChatMediaType { None, Text, Image };

// What the chat view asks about each message, by row number (0 is the oldest, at the top). Held
// weakly. Only the count is required; unanswered questions show nothing.
class ChatViewDataSource {
public:
    virtual ~ChatViewDataSource() = default;
    virtual int numberOfMessages(ChatView& chatView) = 0;
    virtual ChatBubbleSide sideForRow(ChatView&, int /*row*/) { return ChatBubbleSide::Outgoing; }
    virtual ChatMediaType mediaTypeForRow(ChatView&, int /*row*/) { return ChatMediaType::None; }
    virtual std::optional<std::string> textForRow(ChatView&, int /*row*/) { return std::nullopt; }
    virtual std::optional<Picture> imageForRow(ChatView&, int /*row*/) { return std::nullopt; }
    // The sender's name above the bubble; none shows no name line.
    virtual std::optional<std::string> senderNameForRow(ChatView&, int /*row*/) { return std::nullopt; }
    virtual std::optional<std::string> timeStampForRow(ChatView&, int /*row*/) { return std::nullopt; }
    // Whether the row shows its time stamp (when it has one).
    virtual bool showsTimeStampForRow(ChatView&, int /*row*/) { return true; }
    // The sender's picture beside the bubble; none leaves the bubble at the edge.
    virtual std::optional<Picture> avatarForRow(ChatView&, int /*row*/) { return std::nullopt; }
};

// What the chat view tells of its input bar. Held weakly.
class ChatViewDelegate {
public:
    virtual ~ChatViewDelegate() = default;
    // The send button, with the field's text trimmed of white space and line breaks at both ends
    // (never empty: the button is disabled while it would be).
    virtual void didSendText(ChatView& chatView, const std::string& text) = 0;
    virtual void didPressCameraButton(ChatView&) {}
};

}  // namespace platform
