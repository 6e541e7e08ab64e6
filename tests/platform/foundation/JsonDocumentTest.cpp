/*
 * Checks JsonDocument, which parses JSON text and hands out JsonElement views of its values. Each
 * element has a kind, accessors that answer only for their own kind, member() lookup, and
 * iteration over elements() and members(). A failed lookup gives a Missing element, and every
 * further lookup on it gives Missing again, so chained lookups need no checks. The tests cover
 * escapes and NUL bytes in texts, elements that outlive moves of their document, refusal of bad
 * text and of nesting past 512 levels with a log line, and parsing by one thread or by several.
 * The helpers see, depthOf, listText and holdsList turn elements into values a table can compare.
 */
#include "platform/foundation/JsonDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"

using platform::JsonDocument;
using platform::JsonElement;
using platform::LogCapture;
using Kind = platform::JsonElement::Kind;

namespace {

// "big" is the largest std::uint64_t, beyond std::int64_t, so it must come back as a Real.
// "numericText" shows that digits inside a string stay text.
constexpr std::string_view kReply = R"({
    "STATE": 0, "MSG": "成功", "real": 1.5, "negative": -42, "big": 18446744073709551615,
    "flag": true, "off": false, "nothing": null, "numericText": "12",
    "DATAS": [{"ID": "7"}, 3, "x", [], {}]
})";

// Every accessor of one element, as text, so that a table states them all.
struct Seen {
    Kind kind;
    std::optional<std::string_view> text;
    std::optional<std::int64_t> integer;
    std::optional<double> real;
    std::optional<bool> boolean;
    std::size_t size;
};

// Gathers every accessor into one value, so each row is compared field by field with the key as
// message.
Seen see(const JsonElement& element) {
    return {element.kind(), element.text(),    element.integer(),
            element.real(), element.boolean(), element.size()};
}

// Levels of arrays and objects down to the deepest, empty ones included.
int depthOf(const JsonElement& element) {
    // Scalars and Missing elements count 0 levels. Each array or object adds one above its deepest
    // child, so [] is 1 and [[1]] is 2.
    int deepest = 0;
    // elements() is empty for an object and members() for an array, so for any element at most one
    // of the two loops finds children.
    for (const JsonElement item : element.elements()) {
        deepest = std::max(deepest, depthOf(item));
    }
    for (const auto& [key, item] : element.members()) {
        deepest = std::max(deepest, depthOf(item));
    }
    return element.isArray() || element.isObject() ? deepest + 1 : 0;
}

// [{"ID": "<tag>0", "N": 0}, {"ID": "<tag>1", "N": 1}, ...]
std::string listText(const std::string& tag, int count) {
    // For tag "S" and count 2 this builds [{"ID": "S0", "N": 0},{"ID": "S1", "N": 1}]; the comma
    // goes before every element but the first.
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += (i > 0 ? "," : "") + std::string(R"({"ID": ")") + tag + std::to_string(i) + R"(", "N": )" +
                std::to_string(i) + "}";
    }
    return text + "]";
}

// Whether `document` holds listText(tag, count), every element of it.
bool holdsList(const JsonDocument& document, const std::string& tag, int count) {
    const JsonElement root = document.root();
    // The reported size is checked first and the count of iterated elements last, so a root whose
    // size() and iteration disagree still fails.
    if (!root.isArray() || root.size() != static_cast<std::size_t>(count)) {
        return false;
    }
    int i = 0;
    for (const JsonElement item : root.elements()) {
        if (item.member("ID").text() != tag + std::to_string(i) || item.member("N").integer() != i) {
            return false;
        }
        ++i;
    }
    return i == count;
}

}  // namespace

TEST(JsonDocument, EachKindAnswersOnlyItsOwnAccessors) {
    const std::optional<JsonDocument> document = JsonDocument::parse(kReply);
    ASSERT_TRUE(document);
    const JsonElement root = document->root();
    ASSERT_TRUE(root.isObject());
    // Ten keys in kReply, each counted as one member.
    EXPECT_EQ(root.size(), 10u);
    struct Row {
        const char* key;
        Kind kind;
        std::optional<std::string_view> text;
        std::optional<std::int64_t> integer;
        std::optional<double> real;
        std::optional<bool> boolean;
        std::size_t size;
    };
    // Integers answer real() too: STATE gives 0.0 and negative gives -42.0. A Real such as 1.5
    // gives no integer(), texts never convert to numbers, and only the array has a non-zero size.
    const Row rows[] = {
        {"STATE", Kind::Integer, std::nullopt, 0, 0.0, std::nullopt, 0},
        {"MSG", Kind::Text, "成功", std::nullopt, std::nullopt, std::nullopt, 0},
        {"real", Kind::Real, std::nullopt, std::nullopt, 1.5, std::nullopt, 0},
        {"negative", Kind::Integer, std::nullopt, -42, -42.0, std::nullopt, 0},
        {"big", Kind::Real, std::nullopt, std::nullopt, 18446744073709551615.0, std::nullopt, 0},
        {"flag", Kind::Bool, std::nullopt, std::nullopt, std::nullopt, true, 0},
        {"off", Kind::Bool, std::nullopt, std::nullopt, std::nullopt, false, 0},
        {"nothing", Kind::Null, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0},
        {"numericText", Kind::Text, "12", std::nullopt, std::nullopt, std::nullopt, 0},
        {"DATAS", Kind::Array, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5},
        {"absent", Kind::Missing, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0},
    };
    for (const Row& row : rows) {
        const Seen seen = see(root.member(row.key));
        EXPECT_EQ(seen.kind, row.kind) << row.key;
        EXPECT_EQ(seen.text, row.text) << row.key;
        EXPECT_EQ(seen.integer, row.integer) << row.key;
        EXPECT_EQ(seen.real, row.real) << row.key;
        EXPECT_EQ(seen.boolean, row.boolean) << row.key;
        EXPECT_EQ(seen.size, row.size) << row.key;
    }
    EXPECT_TRUE(root.member("MSG").isText());
    EXPECT_TRUE(root.member("DATAS").isArray());
    // A JSON null exists; only an absent key is Missing.
    EXPECT_TRUE(root.member("nothing").exists());
    EXPECT_FALSE(root.member("absent").exists());
}

TEST(JsonDocument, MissingElementsStayMissingAllTheWayDown) {
    const std::optional<JsonDocument> document = JsonDocument::parse(kReply);
    ASSERT_TRUE(document);
    // Every way to miss: a default element, an absent key, a lookup below one, a lookup inside a
    // text or an array, and a key that differs only in case.
    const JsonElement missing[] = {
        JsonElement(),
        document->root().member("absent"),
        document->root().member("absent").member("deeper"),
        document->root().member("MSG").member("MSG"),   // a text has no members
        document->root().member("DATAS").member("ID"),  // nor has an array
        document->root().member("msg"),                 // keys are matched exactly
    };
    for (const JsonElement& element : missing) {
        EXPECT_EQ(element.kind(), Kind::Missing);
        EXPECT_FALSE(element.exists());
        EXPECT_EQ(element.size(), 0u);
        EXPECT_EQ(element.text(), std::nullopt);
        EXPECT_EQ(element.real(), std::nullopt);
        EXPECT_TRUE(element.elements().begin() == element.elements().end());
        EXPECT_TRUE(element.members().begin() == element.members().end());
    }
}

TEST(JsonDocument, IteratesInTextOrderVisitingEqualKeysEach) {
    const std::optional<JsonDocument> document =
        JsonDocument::parse(R"({"b": [1, [2, 3], {"x": 4}, "five", 6.5], "a": 1, "c": {}, "a": {"z": 2}})");
    ASSERT_TRUE(document);
    const JsonElement root = document->root();

    std::vector<std::string> keys;
    // Members come in text order with duplicate keys kept, and size() counts both "a"s.
    for (const auto& [key, value] : root.members()) {
        keys.emplace_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a", "c", "a"}));
    EXPECT_EQ(root.size(), 4u);
    // The last of the two "a"s: an object.
    EXPECT_EQ(root.member("a").member("z").integer(), 2);

    std::vector<Kind> kinds;
    for (const JsonElement element : root.member("b").elements()) {
        kinds.push_back(element.kind());
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Integer, Kind::Array, Kind::Object, Kind::Text, Kind::Real}));
    EXPECT_EQ(root.member("b").size(), 5u);

    std::vector<std::int64_t> nested;
    for (const JsonElement element : root.member("b").elements()) {
        // Only the array [2, 3] yields elements; the scalars and the object give none.
        for (const JsonElement inner : element.elements()) {
            nested.push_back(*inner.integer());
        }
    }
    EXPECT_EQ(nested, (std::vector<std::int64_t>{2, 3}));

    EXPECT_EQ(root.member("c").size(), 0u);
    EXPECT_TRUE(root.member("c").members().begin() == root.member("c").members().end());
    // Members of an array, elements of an object: none.
    EXPECT_TRUE(root.member("b").members().begin() == root.member("b").members().end());
    EXPECT_TRUE(root.elements().begin() == root.elements().end());
}

TEST(JsonDocument, TextsAndKeysAreDecodedWithTheirFullLength) {
    const std::optional<JsonDocument> document =
        JsonDocument::parse(R"({"k\u0000ey": "a\u0000b", "\u6210\n": "\ud83d\ude00\"", "": ""})");
    ASSERT_TRUE(document);
    std::vector<std::pair<std::string, std::string>> members;
    for (const auto& [key, value] : document->root().members()) {
        members.emplace_back(key, *value.text());
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {std::string("k\0ey", 4), std::string("a\0b", 3)},
        {"\xE6\x88\x90\n", "\xF0\x9F\x98\x80\""},
        {"", ""},
    };
    EXPECT_EQ(members, expected);
    // member() takes a string_view and matches the whole key, NUL included.
    EXPECT_EQ(document->root().member(std::string_view("k\0ey", 4)).text(), std::string_view("a\0b", 3));
}

TEST(JsonDocument, ElementsOutliveMovesOfTheirDocument) {
    std::optional<JsonDocument> first = JsonDocument::parse(R"({"list": ["one", "two"]})");
    ASSERT_TRUE(first);
    // The element is taken before its document is moved into the vector and the optional reset.
    // Later growth of the vector moves the document again, and the element must still read
    // correctly.
    const JsonElement list = first->root().member("list");
    std::vector<JsonDocument> documents;
    documents.push_back(std::move(*first));
    first.reset();
    for (int i = 0; i < 20; ++i) {  // the vector moves the first document as it grows
        documents.push_back(*JsonDocument::parse("[" + std::to_string(i) + "]"));
    }
    std::vector<std::string> texts;
    for (const JsonElement element : list.elements()) {
        texts.emplace_back(*element.text());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two"}));
    // documents[20] is the last one parsed, "[19]".
    EXPECT_EQ(documents[20].root().elements().begin().operator*().integer(), 19);
}

TEST(JsonDocument, TopLevelScalarsAreDocumentsToo) {
    // White space around the value and a leading UTF-8 byte order mark are skipped.
    const std::pair<std::string, Kind> texts[] = {
        {"\"just a string\"", Kind::Text},
        {" 42 ", Kind::Integer},
        {"-0.5", Kind::Real},
        {"true", Kind::Bool},
        {"null", Kind::Null},
        {"\xEF\xBB\xBF[]", Kind::Array},
    };
    for (const auto& [text, kind] : texts) {
        const std::optional<JsonDocument> document = JsonDocument::parse(text);
        ASSERT_TRUE(document) << text;
        EXPECT_EQ(document->root().kind(), kind) << text;
    }
}

TEST(JsonDocument, RefusesWhatIsNotJsonWithALogLine) {
    // Each log line gives the byte size of the whole input. The rows cover a trailing comma, text
    // after the value, a trailing NUL, a number too large for a double, and 513 levels.
    const std::pair<std::string, std::string> bad[] = {
        {"", "not JSON (0 bytes"},
        {"{\"a\": 1,}", "not JSON (9 bytes"},
        {"[1] x", "not JSON (5 bytes"},
        {std::string("[1]\0", 4), "not JSON (4 bytes"},
        {"[1e400]", "not JSON (7 bytes"},
        {"\xEF\xBB\xBF[1,]", "not JSON (7 bytes"},  // the whole text, byte order mark included
        {std::string(513, '[') + std::string(513, ']'), "JSON nested deeper than 512 levels refused"},
    };
    for (const auto& [text, line] : bad) {
        LogCapture log;
        EXPECT_FALSE(JsonDocument::parse(text).has_value()) << text.substr(0, 40);
        EXPECT_TRUE(log.contains(line)) << text.substr(0, 40);
    }
}

// Only arrays and objects count toward the depth. A scalar in the innermost place adds nothing,
// while an empty [] or {} there adds a level, so 512 levels around [] make 513 and are refused.
// Each [{"k": pair adds two levels, so 256 of them make 512.
TEST(JsonDocument, NestingPastFiveHundredTwelveLevelsIsRefusedAtEverySize) {
    struct Row {
        int levels;
        std::string open;
        std::string inner;
        std::string close;
        std::optional<int> depth;  // std::nullopt: refused
    };
    const Row rows[] = {
        {511, "[", "", "]", 511},
        {512, "[", "", "]", 512},
        {512, "[", "1", "]", 512},
        {511, "[", "[1]", "]", 512},
        {511, "{\"a\":", "{}", "}", 512},
        {512, "{\"a\":", "\"x\"", "}", 512},
        {256, "[{\"k\":", "1", "}]", 512},
        {513, "[", "", "]", std::nullopt},
        {512, "[", "[]", "]", std::nullopt},
        {512, "{\"a\":", "{}", "}", std::nullopt},
        {513, "{\"a\":", "null", "}", std::nullopt},
        {511, "[", "[[1]]", "]", std::nullopt},
        {256, "[{\"k\":", "[]", "}]", std::nullopt},
        {5000, "[", "", "]", std::nullopt},
    };
    // Trailing white space: a short text, one of 40 KiB and one of 1 MiB.
    const std::size_t paddings[] = {0, 40 * 1024, 1024 * 1024};
    // The same rows are repeated in texts of three sizes, so the limit must not depend on how long
    // the text is.
    for (const std::size_t padding : paddings) {
        for (const Row& row : rows) {
            std::string text;
            for (int i = 0; i < row.levels; ++i) {
                text += row.open;
            }
            text += row.inner;
            for (int i = 0; i < row.levels; ++i) {
                text += row.close;
            }
            text += std::string(padding, ' ');
            const std::string label = std::to_string(row.levels) + " x " + row.open + row.inner + row.close +
                                      ", padded with " + std::to_string(padding);
            LogCapture log;
            const std::optional<JsonDocument> document = JsonDocument::parse(text);
            if (row.depth) {
                ASSERT_TRUE(document) << label;
                EXPECT_EQ(depthOf(document->root()), *row.depth) << label;
                // An accepted text must log no depth refusal.
                EXPECT_FALSE(log.contains("JSON nested deeper than")) << label;
            } else {
                EXPECT_FALSE(document) << label;
                EXPECT_TRUE(log.contains("JSON nested deeper than 512 levels refused")) << label;
            }
        }
    }
}

// One thread parses texts of very different sizes in turn, with nesting-limit checks after each
// one; every earlier document must still hold its list at the end.
TEST(JsonDocument, OneThreadParsesTextsOfEverySizeInAnyOrder) {
    struct Step {
        std::string tag;
        int count;
    };
    // About 1.5 MB, 60 bytes, 2 MB, 18 MB (past what a thread keeps its parser for), 40 bytes, 1.5 MB.
    const Step steps[] = {{"L", 60000}, {"S", 3}, {"M", 80000}, {"H", 650000}, {"T", 2}, {"N", 60000}};
    std::vector<JsonDocument> documents;
    std::size_t longest = 0;
    for (const Step& step : steps) {
        const std::string text = listText(step.tag, step.count);
        longest = std::max(longest, text.size());
        std::optional<JsonDocument> document = JsonDocument::parse(text);
        ASSERT_TRUE(document) << step.tag;
        EXPECT_TRUE(holdsList(*document, step.tag, step.count)) << step.tag;
        documents.push_back(std::move(*document));
        // The nesting limit holds whatever the parser took before.
        EXPECT_TRUE(JsonDocument::parse(std::string(512, '[') + "1" + std::string(512, ']'))) << step.tag;
        EXPECT_FALSE(JsonDocument::parse(std::string(513, '[') + std::string(513, ']'))) << step.tag;
        EXPECT_FALSE(JsonDocument::parse(std::string(512, '[') + "[]" + std::string(512, ']'))) << step.tag;
    }
    ASSERT_EQ(documents.size(), 6u);
    // At least one text was past 17 MiB, so the largest case was really reached.
    EXPECT_GT(longest, 17u * 1024 * 1024);
    // Each document stays whole while the parser goes on to other texts.
    for (std::size_t i = 0; i < documents.size(); ++i) {
        EXPECT_TRUE(holdsList(documents[i], steps[i].tag, steps[i].count)) << steps[i].tag;
    }
}

// Two threads each alternate large and small lists for ten rounds. Each counts its failures in its
// own int, passed by std::ref, so no counter is shared.
TEST(JsonDocument, ThreadsParseAtTheSameTime) {
    const auto parseInTurn = [](const std::string& tag, int& wrong) {
        for (int round = 0; round < 10; ++round) {
            const int count = round % 2 == 0 ? 40000 : 5;
            const std::optional<JsonDocument> document = JsonDocument::parse(listText(tag, count));
            // A round is wrong if the list fails to parse or read back, or if the 513-level text
            // is accepted.
            wrong += document && holdsList(*document, tag, count) ? 0 : 1;
            wrong += JsonDocument::parse(std::string(513, '[') + std::string(513, ']')) ? 1 : 0;
        }
    };
    int wrongOnA = 0;
    int wrongOnB = 0;
    std::thread a(parseInTurn, "A", std::ref(wrongOnA));
    std::thread b(parseInTurn, "B", std::ref(wrongOnB));
    a.join();
    b.join();
    EXPECT_EQ(wrongOnA, 0);
    EXPECT_EQ(wrongOnB, 0);
}
