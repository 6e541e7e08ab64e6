#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace marlevo {

// Reads and marks a push message: a payload as the notification service delivers it, or as it is
// stored with its read mark. Payloads come from outside, so every reader takes any value and
// answers something sensible for missing keys and wrong kinds.
class PushMessage {
public:
    // The message text: "aps" -> "alert" when it is a text, that dictionary's "body" when the alert
    // is a dictionary, else "".
    static std::string alertText(const platform::Value& message);
    // The link under "0", or else under "2": the first non-empty text of the two.
    static std::optional<std::string> link(const platform::Value& message);
    // The link, when it is an http or https address (the only ones the client opens).
    static std::optional<std::string> webLink(const platform::Value& message);
    // The message id "xg" -> "bid" (a number in decimal); std::nullopt when there is none.
    static std::optional<std::string> bid(const platform::Value& message);

    // "MSG_ISREAD_KEY" is "Y".
    static bool isRead(const platform::Value& message);
    // "MSG_ISREAD_KEY" is "N" (a message with neither mark is neither read nor unread).
    static bool isUnread(const platform::Value& message);
    // Sets "MSG_ISREAD_KEY" to "Y" or "N".
    static void setRead(platform::Value& message, bool read);
};

}  // namespace marlevo
