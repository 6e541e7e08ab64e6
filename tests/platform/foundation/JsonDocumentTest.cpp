#include "platform/foundation/JsonDocument.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"

using platform::JsonDocument;
using platform::JsonElement;
using platform::LogCapture;
using Kind = platform::JsonElement::Kind;

namespace {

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

Seen see(const JsonElement& element) {
    return {element.kind(), element.text(),    element.integer(),
            element.real(), element.boolean(), element.size()};
}

}  // namespace

TEST(JsonDocument, EachKindAnswersOnlyItsOwnAccessors) {
    const std::optional<JsonDocument> document = JsonDocument::parse(kReply);
    ASSERT_TRUE(document);
    const JsonElement root = document->root();
    ASSERT_TRUE(root.isObject());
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
    EXPECT_TRUE(root.member("nothing").exists());
    EXPECT_FALSE(root.member("absent").exists());
}

TEST(JsonDocument, MissingElementsStayMissingAllTheWayDown) {
    const std::optional<JsonDocument> document = JsonDocument::parse(kReply);
    ASSERT_TRUE(document);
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
    EXPECT_EQ(document->root().member(std::string_view("k\0ey", 4)).text(), std::string_view("a\0b", 3));
}

TEST(JsonDocument, ElementsOutliveMovesOfTheirDocument) {
    std::optional<JsonDocument> first = JsonDocument::parse(R"({"list": ["one", "two"]})");
    ASSERT_TRUE(first);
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
    EXPECT_EQ(documents[20].root().elements().begin().operator*().integer(), 19);
}

TEST(JsonDocument, TopLevelScalarsAreDocumentsToo) {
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
    const std::pair<std::string, std::string> bad[] = {
        {"", "not JSON (0 bytes"},
        {"{\"a\": 1,}", "not JSON (9 bytes"},
        {"[1] x", "not JSON (5 bytes"},
        {std::string("[1]\0", 4), "not JSON (4 bytes"},
        {"[1e400]", "not JSON (7 bytes"},
        {std::string(513, '[') + std::string(513, ']'), "JSON nested deeper than 512 levels refused"},
    };
    for (const auto& [text, line] : bad) {
        LogCapture log;
        EXPECT_FALSE(JsonDocument::parse(text).has_value()) << text.substr(0, 40);
        EXPECT_TRUE(log.contains(line)) << text.substr(0, 40);
    }
}
