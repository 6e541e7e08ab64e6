#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using platform::Json;
using platform::Value;

TEST(Json, ParsesEveryKindWithoutMixingThem) {
    auto parsed = Json::parse(R"({
        "STATE": 0, "MSG": "成功", "real": 1.0, "negative": -42, "big": 18446744073709551615,
        "flag": true, "off": false, "numericText": "0", "nothing": null,
        "DATAS": [{"ID": "7"}, 3, "x", [], {}]
    })");
    ASSERT_TRUE(parsed);
    const Value& reply = *parsed;
    EXPECT_EQ(reply["STATE"], Value(0));
    EXPECT_TRUE(reply["STATE"].isInteger());
    EXPECT_EQ(reply["MSG"], Value("成功"));
    EXPECT_TRUE(reply["real"].isReal());
    EXPECT_EQ(reply["negative"], Value(-42));
    EXPECT_TRUE(reply["big"].isReal());  // beyond int64: kept as a real, not wrapped
    EXPECT_EQ(reply["flag"], Value(true));
    EXPECT_EQ(reply["off"], Value(false));
    EXPECT_EQ(reply["numericText"], Value("0"));
    ASSERT_NE(reply.find("nothing"), nullptr);
    EXPECT_TRUE(reply["nothing"].isNull());
    EXPECT_EQ(reply["DATAS"].size(), 5u);
    EXPECT_EQ(reply["DATAS"].at(0)["ID"], Value("7"));
}

TEST(Json, TopLevelScalarsAreJsonToo) {
    EXPECT_EQ(Json::parse("\"just a string\""), Value("just a string"));
    EXPECT_EQ(Json::parse(" 42 "), Value(42));
    EXPECT_EQ(Json::parse("[]"), Value::array());
    EXPECT_EQ(Json::parse("\xEF\xBB\xBF{}"), Value::dictionary());  // UTF-8 byte order mark
}

TEST(Json, AnythingElseIsNothing) {
    const std::string bad[] = {
        "",
        "   ",
        "{",
        "<html>502 Bad Gateway</html>",
        "{} trailing",
        "NaN",
        "{'a':1}",
        "[1,]",
        "{\"a\":}",
        "\"\xFF\xFE\"",
        "[1 2]",
        std::string("[\0]", 3),
        std::string(600, '[') + std::string(600, ']'),
    };
    for (const std::string& text : bad) {
        EXPECT_EQ(Json::parse(text), std::nullopt) << text.substr(0, 40);
    }
    const std::string deepButAllowed = std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']');
    EXPECT_TRUE(Json::parse(deepButAllowed));
}

TEST(Json, RoundTripKeepsKinds) {
    const Value value = Value::dictionary({
        {"integer", 12},
        {"real", 12.0},
        {"fraction", 0.1},
        {"negative", -9007199254740993},
        {"bool", true},
        {"numericText", "12"},
        {"text", "a \"quoted\" 汉字\n"},
        {"null", nullptr},
        {"list", Value::array({1, 1.5, false, "x", Value::array(), Value::dictionary()})},
    });
    auto back = Json::parse(Json::serialize(value));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value) << back->description();
}

TEST(Json, SerializesWhatJsonCannotHold) {
    EXPECT_EQ(Json::serialize(Value(Value::Bytes{'M', 'a', 'n'})), "\"TWFu\"");
    EXPECT_EQ(Json::serialize(Value(Value::Bytes{'M', 'a'})), "\"TWE=\"");
    EXPECT_EQ(Json::serialize(Value(platform::Date{86400})), "86400.0");
    EXPECT_EQ(Json::serialize(Value(std::numeric_limits<double>::infinity())), "null");
    EXPECT_EQ(Json::serialize(Value("\xFF")), "\"\xEF\xBF\xBD\"");  // invalid UTF-8 replaced, never thrown
}
