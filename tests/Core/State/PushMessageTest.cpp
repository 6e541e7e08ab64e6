/*
 * Checks PushMessage's static readers, which take a push payload Value and return its alert text,
 * its bid and its link, plus the Y/N read mark. A payload of the wrong shape, or one that is not a
 * dictionary at all, gives an empty text and no bid or link instead of failing.
 */
#include "src/Core/State/PushMessage.h"

#include <gtest/gtest.h>

namespace marlevo {
namespace {

using platform::Value;

TEST(PushMessageTest, ReadsTextIdAndLinkFromAnyPayload) {
    struct Case {
        const char* name;
        Value payload;
        std::string text;
        std::optional<std::string> bid;
        std::optional<std::string> webLink;
    };
    // Covers an alert given either as a string or as a dictionary with a body, and a bid given as
    // a string or as the number 7, which is read as "7". The link is found under key "0" or "2".
    const Case cases[] = {
        {"usual",
         Value::dictionary({{"aps", Value::dictionary({{"alert", "你好"}})},
                            {"xg", Value::dictionary({{"bid", "42"}})},
                            {"0", "https://a.example/"}}),
         "你好", "42", "https://a.example/"},
        {"alert with body, numeric id, link under 2",
         Value::dictionary({{"aps", Value::dictionary({{"alert", Value::dictionary({{"body", "正文"}})}})},
                            {"xg", Value::dictionary({{"bid", 7}})},
                            {"2", "http://b.example/"}}),
         "正文", "7", "http://b.example/"},
        {"wrong kinds",
         Value::dictionary({{"aps", "x"}, {"xg", Value::array({1})}, {"0", Value::array()}, {"2", 3}}), "",
         std::nullopt, std::nullopt},
        {"not a web link", Value::dictionary({{"0", "file:///etc/passwd"}}), "", std::nullopt, std::nullopt},
        {"not a dictionary", Value("payload"), "", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PushMessage::alertText(c.payload), c.text);
        EXPECT_EQ(PushMessage::bid(c.payload), c.bid);
        EXPECT_EQ(PushMessage::webLink(c.payload), c.webLink);
    }
    // link returns the raw string whatever its scheme, unlike webLink.
    EXPECT_EQ(PushMessage::link(Value::dictionary({{"0", "tel:1"}})), "tel:1");
}

TEST(PushMessageTest, TheReadMarkIsYOrN) {
    Value message = Value::dictionary();
    // A message with no mark counts as unread.
    EXPECT_FALSE(PushMessage::isRead(message));
    PushMessage::setRead(message, true);
    // setRead writes the strings "Y" and "N" under MSG_ISREAD_KEY, the same key the stored-message
    // tests write.
    EXPECT_EQ(message["MSG_ISREAD_KEY"], Value("Y"));
    EXPECT_TRUE(PushMessage::isRead(message));
    PushMessage::setRead(message, false);
    EXPECT_EQ(message["MSG_ISREAD_KEY"], Value("N"));
    EXPECT_FALSE(PushMessage::isRead(message));
}

}  // namespace
}  // namespace marlevo
