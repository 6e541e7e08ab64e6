/*
 * Checks the JSON reader and writer, Json::parse, Json::serialize and Json::value, against Value
 * trees built in code. Json::parse returns an empty optional for any text it refuses, so refusal
 * tests compare with std::nullopt and success tests check has_value. The tests pin down several
 * rules: number kinds (integer, real or text), the nesting limit Json::kMaxDepth, strict escape
 * and UTF-8 handling, and last-wins duplicate keys. They also check the key-sorted output of
 * Value::description, and that Json::value on any JsonDocument element gives the same Value that
 * Json::parse gives for the same text.
 */
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

using platform::Json;
using platform::Value;

// One reply holds every JSON kind, so a parser that turned the text "0" into a number, or 0 into
// text, fails here. The isInteger and isReal checks pin each number's kind as well as its value.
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
    // find returns a non-null pointer for "nothing", so a JSON null is kept as a member with a
    // null Value rather than dropped from the dictionary.
    ASSERT_NE(reply.find("nothing"), nullptr);
    EXPECT_TRUE(reply["nothing"].isNull());
    // DATAS mixes an object, a number, a text and two empty containers in one array, and size
    // counts all five.
    EXPECT_EQ(reply["DATAS"].size(), 5u);
    // at(0) is the first array element, an object whose "ID" stays the text "7".
    EXPECT_EQ(reply["DATAS"].at(0)["ID"], Value("7"));
}

// Any single JSON value, not only an object or array, may be the whole text, and whitespace around
// it is skipped, as " 42 " shows.
TEST(Json, TopLevelScalarsAreJsonToo) {
    EXPECT_EQ(Json::parse("\"just a string\""), Value("just a string"));
    EXPECT_EQ(Json::parse(" 42 "), Value(42));
    EXPECT_EQ(Json::parse("[]"), Value::array());
    EXPECT_EQ(Json::parse("\xEF\xBB\xBF{}"), Value::dictionary());  // UTF-8 byte order mark
}

// Each entry must give std::nullopt and never a partial value. The entries are empty or unfinished
// text, trailing text, non-JSON literals, single quotes, trailing commas, a missing value, bad
// UTF-8 inside a string, raw NUL bytes, a misplaced or repeated byte order mark, and 600 levels of
// nesting.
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
        // A raw NUL never ends the text, wherever it is.
        std::string("\"a\0b\"", 5),
        std::string("{}\0", 3),
        std::string("\0{}", 3),
        std::string("1\0", 2),
        // One byte order mark is skipped, and only at the start.
        "\xEF\xBB\xBF",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        " \xEF\xBB\xBF{}",
        std::string(600, '[') + std::string(600, ']'),
    };
    for (const std::string& text : bad) {
        // substr(0, 40) keeps the failure message short for the 1200-byte nesting entry.
        EXPECT_EQ(Json::parse(text), std::nullopt) << text.substr(0, 40);
    }
    // Exactly kMaxDepth nested arrays must still parse, so the limit is inclusive. The rows of the
    // next test show 512 levels allowed and 513 refused.
    const std::string deepButAllowed = std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']');
    EXPECT_TRUE(Json::parse(deepButAllowed));
}

// Depth counts arrays and objects alike, and the innermost value adds a level only when it is
// itself a container. So 512 wrappers around 1 pass, while 512 wrappers around {} are 513 deep and
// are refused.
TEST(Json, NestingIsCountedTheSameWhateverIsInnermost) {
    // Builds open repeated levels times, then inner, then close repeated levels times. For
    // example, 2, "[", "1", "]" gives "[[1]]".
    const auto nested = [](int levels, const std::string& open, const std::string& inner,
                           const std::string& close) {
        std::string text;
        for (int i = 0; i < levels; ++i) {
            text += open;
        }
        text += inner;
        for (int i = 0; i < levels; ++i) {
            text += close;
        }
        return text;
    };
    struct Row {
        int levels;
        std::string open;
        std::string inner;
        std::string close;
        // The expected result of has_value for the row's text.
        bool allowed;
    };
    // Each "[{\"k\":" wrapper opens two containers, so 256 of them are 512 deep: with "1" inside
    // that passes, and with "[]" inside it is 513 and is refused. In the first of the last two
    // rows, 511 arrays wrap one array of numbers, 512 in all, which is allowed. In the second, one
    // array of numbers wraps 512 empty arrays, 513 in all, which is refused, so the numbers never
    // count as levels.
    const Row rows[] = {
        {512, "[", "", "]", true},
        {512, "[", "1", "]", true},
        {512, "{\"a\":", "1", "}", true},
        {511, "{\"a\":", "{}", "}", true},
        {511, "[", "[\"x\"]", "]", true},
        {256, "[{\"k\":", "1", "}]", true},
        {513, "[", "", "]", false},
        {513, "[", "1", "]", false},
        {513, "{\"a\":", "null", "}", false},
        {512, "{\"a\":", "{}", "}", false},
        {512, "[", "[]", "]", false},
        {256, "[{\"k\":", "[]", "}]", false},
        // Numbers whose 64 bits begin with the byte of a bracket or a brace are no nesting.
        {511, "[",
         "[6557241057451442176, 8863084066665136128, 2.218135755296652e+130, 2.974033816955566e+284]", "]",
         true},
        {1, "[6701356245527298048, 9007199254740992000, 9.526820527087379e+139, 1.2773377981022207e+294,",
         std::string(512, '[') + std::string(512, ']'), "]", false},
    };
    for (const Row& row : rows) {
        const std::string text = nested(row.levels, row.open, row.inner, row.close);
        // The failure message shows the level count and one unit of the row, cut to 120
        // characters.
        EXPECT_EQ(Json::parse(text).has_value(), row.allowed)
            << row.levels << " x " << (row.open + row.inner + row.close).substr(0, 120);
    }
}

TEST(Json, TextsDecodeEscapesAndKeepOnlyValidUtf8) {
    const std::pair<std::string, std::string> good[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u00e9\u6210")", "\xC3\xA9\xE6\x88\x90"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
        {R"("\u0000")", std::string(1, '\0')},
        {"\"\xF4\x8F\xBF\xBF\"", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last code point
        {"\"\x7F\"", "\x7F"},
    };
    for (const auto& [text, expected] : good) {
        EXPECT_EQ(Json::parse(text), Value(expected)) << text;
    }
    // Refused: lone or unpaired surrogates, unknown escapes, fewer than four hex digits, overlong
    // or surrogate or out-of-range or truncated UTF-8, an unescaped control byte, and a missing
    // closing quote.
    const std::string bad[] = {
        R"("\ud800")",           // a high surrogate alone
        R"("\ude00")",           // a low surrogate alone
        R"("\ud800\u0041")",     // a high surrogate followed by no low one
        R"("\x")",               // no such escape
        R"("\u12")",             // too few hex digits
        "\"\xC0\xAF\"",          // an overlong "/"
        "\"\xED\xA0\x80\"",      // a surrogate written as UTF-8
        "\"\xF4\x90\x80\x80\"",  // beyond U+10FFFF
        "\"\xE6\x88\"",          // cut short
        "\"tab\there\"",         // a control character unescaped
        "\"no end",
    };
    for (const std::string& text : bad) {
        EXPECT_EQ(Json::parse(text), std::nullopt) << text;
    }
}

// Integers stay integers up to INT64_MAX and down to INT64_MIN. One step past either edge, and any
// longer integer that still fits a double, becomes a real and is never wrapped. Underflow such as
// 1e-400 becomes zero, while overflow to infinity is refused.
TEST(Json, NumbersKeepTheirKindUpToTheEdges) {
    // "-0" is expected as Value(0), the integer zero. 4.9e-324, the smallest positive subnormal
    // double, must survive rather than round to zero. In the array entry, the same digits as a
    // number, as a text and as a key show that only number tokens become reals, and the escaped
    // quote before the last big number must not upset where it is read.
    const std::pair<std::string, Value> numbers[] = {
        {"9223372036854775807", Value(INT64_MAX)},
        {"-9223372036854775808", Value(INT64_MIN)},
        {"9223372036854775808", Value(9223372036854775808.0)},  // past int64: a real
        {"-9223372036854775809", Value(-9223372036854775809.0)},
        {"-0", Value(0)},
        {"0.5e+3", Value(500.0)},
        {"1E2", Value(100.0)},
        {"1e-400", Value(0.0)},  // too small for a double: zero
        {"4.9e-324", Value(4.9e-324)},
        // Integers beyond 64 bits are reals too, never wrapped nor refused.
        {"18446744073709551615", Value(18446744073709551615.0)},
        {"18446744073709551616", Value(18446744073709551616.0)},
        {"-9999999999999999999", Value(-9999999999999999999.0)},
        {"123456789012345678901234567890", Value(123456789012345678901234567890.0)},
        {"[99999999999999999999999, \"99999999999999999999999\", {\"99999999999999999999\": "
         "-99999999999999999999}]",
         Value::array({99999999999999999999999.0, "99999999999999999999999",
                       Value::dictionary({{"99999999999999999999", -99999999999999999999.0}})})},
        {"[\"\\\"\", 18446744073709551616]", Value::array({"\"", 18446744073709551616.0})},
    };
    // The ASSERT stops at the first text that fails to parse, so *parsed is never read from an
    // empty optional.
    for (const auto& [text, expected] : numbers) {
        const auto parsed = Json::parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(*parsed, expected) << text;
    }
    // Besides numbers out of double range, this list holds grammar faults: leading zeros, a bare
    // or trailing dot, a lone or plus sign, an empty exponent, hex and Infinity. The long entries
    // show that the path for big integers still enforces the grammar.
    const std::string tooLarge[] = {
        "1e400",
        "-1e400",
        "01",
        "1.",
        ".5",
        "-",
        "+1",
        "1e",
        "1e+",
        "0x10",
        "Infinity",
        "1" + std::string(400, '0'),    // an integer too large for a double
        "-1" + std::string(400, '0'),   //
        "012345678901234567890123",     // a leading zero, however long
        "123456789012345678901234x",    //
        "123456789012345678901234.",    //
        "[123456789012345678901234,]",  // a big integer does not hide another fault
    };
    for (const std::string& text : tooLarge) {
        EXPECT_EQ(Json::parse(text), std::nullopt) << text;
    }
}

// A repeated key keeps only its last value, whatever the kinds of the earlier ones, and the rule
// applies at each level on its own.
TEST(Json, TheLastOfTwoEqualKeysWins) {
    EXPECT_EQ(Json::parse(R"({"a": 1, "b": 2, "a": 3})"), Value::dictionary({{"a", 3}, {"b", 2}}));
    EXPECT_EQ(Json::parse(R"({"a": {"x": 1}, "a": [2], "a": "three"})"), Value::dictionary({{"a", "three"}}));
    // The inner "k" ends as null, and the outer "k" is a separate member that keeps 2.
    EXPECT_EQ(Json::parse(R"({"o": {"k": 1, "k": null}, "k": 2})"),
              Value::dictionary({{"o", Value::dictionary({{"k", nullptr}})}, {"k", 2}}));
}

// Json::value on a JsonDocument root must equal Json::parse of the same text, with kinds and
// last-wins duplicates alike. A missing member and a default JsonElement both convert to a null
// Value.
TEST(Json, AnElementOfAParsedTextIsTheValueItsTextDecodesTo) {
    const char* text = R"({"STATE": 0, "real": 2.5, "big": 18446744073709551615, "MSG": "成功",)"
                       R"( "flag": false, "nothing": null, "DATAS": [{"ID": "7", "ID": "8"}, [], {}, 3]})";
    const auto document = platform::JsonDocument::parse(text);
    ASSERT_TRUE(document.has_value());
    // A Value compares with the optional returned by Json::parse, so a failed parse makes this
    // check fail.
    EXPECT_EQ(Json::value(document->root()), Json::parse(text));
    // The inner {"ID": "7", "ID": "8"} collapses to ID "8", the same as under Json::parse.
    EXPECT_EQ(Json::value(document->root().member("DATAS")),
              Value::array({Value::dictionary({{"ID", "8"}}), Value::array(), Value::dictionary(), 3}));
    EXPECT_TRUE(Json::value(document->root().member("STATE")).isInteger());
    EXPECT_TRUE(Json::value(document->root().member("big")).isReal());
    EXPECT_EQ(Json::value(document->root().member("nothing")), Value());
    // A missing member gives the same null Value as the explicit null above, so Json::value cannot
    // tell the two apart.
    EXPECT_EQ(Json::value(document->root().member("absent")), Value());
    EXPECT_EQ(Json::value(platform::JsonElement()), Value());
}

// Serializing and re-parsing must keep each kind. 12.0 must come back a real, "12" must stay text,
// and -9007199254740993 must come back exact. That last value is one past -2^53 and has no exact
// double, so it survives only if integers are written and read as integers.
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
    // description shows the re-parsed tree when the comparison fails.
    EXPECT_EQ(*back, value) << back->description();
}

// Kinds with no JSON form are mapped. Bytes become a base64 string: the three bytes "Man" give
// four characters, and two bytes give three characters plus one "=" pad. A Date becomes its
// seconds as a real, infinity becomes null, and invalid UTF-8 becomes U+FFFD, the bytes EF BF BD.
TEST(Json, SerializesWhatJsonCannotHold) {
    EXPECT_EQ(Json::serialize(Value(Value::Bytes{'M', 'a', 'n'})), "\"TWFu\"");
    EXPECT_EQ(Json::serialize(Value(Value::Bytes{'M', 'a'})), "\"TWE=\"");
    EXPECT_EQ(Json::serialize(Value(platform::Date{86400})), "86400.0");
    EXPECT_EQ(Json::serialize(Value(std::numeric_limits<double>::infinity())), "null");
    EXPECT_EQ(Json::serialize(Value("\xFF")), "\"\xEF\xBF\xBD\"");  // invalid UTF-8 replaced, never thrown
}

// description prints dictionary keys unquoted, in byte order, at every level, after duplicates
// have resolved to their last value. So "" comes first, uppercase comes before lowercase, "a b"
// comes before "ab" because a space sorts before "b", and multi-byte UTF-8 keys come last. The
// last two cases have 25 members (21 distinct keys) and 19 members (18 distinct keys).
TEST(Json, ObjectMembersComeInKeyOrderTheLastOfEqualKeysKept) {
    struct Case {
        const char* text;
        const char* description;
    };
    const Case cases[] = {
        {R"({"TITLE": "t", "ID": "7", "SUB_TITLE": "s", "TIME": "x"})",
         R"({ID: "7", SUB_TITLE: "s", TIME: "x", TITLE: "t"})"},
        {R"({"b": 1, "a": 2, "b": 3, "a": 4, "c": 5})", "{a: 4, b: 3, c: 5}"},
        {R"({"": 1, "汉字": 2, "Z": 3, "a": 4, "ab": 5, "a b": 6})",
         R"({: 1, Z: 3, a: 4, a b: 6, ab: 5, 汉字: 2})"},
        {R"({"x": {"k": 1, "j": [], "k": {"z": 1, "y": 2}}, "w": [{"b": 1, "a": 2}]})",
         "{w: [{a: 2, b: 1}], x: {j: [], k: {y: 2, z: 1}}}"},
        // More members than a short list, out of order and with repeats.
        {R"({"t": 1, "s": 2, "r": 3, "q": 4, "p": 5, "o": 6, "n": 7, "m": 8, "l": 9, "k": 10, "j": 11,)"
         R"( "i": 12, "h": 13, "g": 14, "f": 15, "e": 16, "d": 17, "c": 18, "b": 19, "a": 20, "m": 21,)"
         R"( "t": 22, "a": 23, "m": 24, "A": 25})",
         "{A: 25, a: 23, b: 19, c: 18, d: 17, e: 16, f: 15, g: 14, h: 13, i: 12, j: 11, k: 10, l: 9, m: 24, "
         "n: 7, o: 6, p: 5, q: 4, r: 3, s: 2, t: 22}"},
        {R"({"a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "f": 6, "g": 7, "h": 8, "i": 9, "j": 10, "k": 11,)"
         R"( "l": 12, "m": 13, "n": 14, "o": 15, "p": 16, "q": 17, "r": 18, "a": 19})",
         "{a: 19, b: 2, c: 3, d: 4, e: 5, f: 6, g: 7, h: 8, i: 9, j: 10, k: 11, l: 12, m: 13, n: 14, o: 15, "
         "p: 16, q: 17, r: 18}"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure below with the input text.
        SCOPED_TRACE(c.text);
        const std::optional<Value> value = Json::parse(c.text);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->description(), c.description);
    }
}
