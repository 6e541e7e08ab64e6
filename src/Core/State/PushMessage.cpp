/*
 * Reads fields out of a push payload or a stored message. Each reader falls back to "" or
 * `std::nullopt` when a key is absent or has the wrong kind. The read mark is a text under its own
 * key: `setRead` writes it, and `isRead` and `isUnread` compare it exactly.
 */
#include "src/Core/State/PushMessage.h"

#include "platform/net/Url.h"
#include "src/Protocol/ProtocolConstants.h"

namespace marlevo {

using namespace protocol;
using platform::Value;

namespace {

std::optional<std::string> nonEmptyText(const Value& value) {
    const std::string* text = value.asString();
    // An empty text counts as absent, so `link` falls through to the second key.
    if (text == nullptr || text->empty()) {
        return std::nullopt;
    }
    return *text;
}

}  // namespace

std::string PushMessage::alertText(const Value& message) {
    const Value& alert = message[kPushAps][kPushAlert];
    if (const std::string* text = alert.asString()) {
        return *text;
    }
    // Reached when the alert is not a text, for example a dictionary carrying a body.
    if (const std::string* body = alert[kPushAlertBody].asString()) {
        return *body;
    }
    return {};
}

std::optional<std::string> PushMessage::link(const Value& message) {
    if (auto link = nonEmptyText(message[kPushLink])) {
        return link;
    }
    return nonEmptyText(message[kPushLinkFallback]);
}

std::optional<std::string> PushMessage::webLink(const Value& message) {
    std::optional<std::string> found = link(message);
    if (!found || !platform::Url::isHttp(*found)) {
        return std::nullopt;
    }
    return found;
}

std::optional<std::string> PushMessage::bid(const Value& message) {
    const Value& bid = message[kPushXg][kPushBid];
    // Booleans, dictionaries and arrays give no id; numbers are turned into text.
    if (bid.isString() || bid.isInteger() || bid.isReal()) {
        return bid.stringValue();
    }
    return std::nullopt;
}

bool PushMessage::isRead(const Value& message) {
    const std::string* mark = message[kMsgIsReadKey].asString();
    return mark != nullptr && *mark == kMsgRead;
}

bool PushMessage::isUnread(const Value& message) {
    const std::string* mark = message[kMsgIsReadKey].asString();
    return mark != nullptr && *mark == kMsgUnread;
}

void PushMessage::setRead(Value& message, bool read) {
    // Replaces any earlier mark, including one that was not a text.
    message.set(kMsgIsReadKey, read ? kMsgRead : kMsgUnread);
}

}  // namespace marlevo
