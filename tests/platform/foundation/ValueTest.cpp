/*
 * Tests reading numbers from the start of a text and a dynamic Value type. The NumberText readers
 * take the longest numeric prefix, give 0 when there is none, and clamp on overflow. Values of
 * different kinds (integer, double, bool, string) never compare equal. Every kind converts to
 * integer, double, bool and string, and containers convert to zero or empty. Dictionaries keep
 * their entries in the byte order of their keys whatever the order of insertion, lookups of
 * missing keys or on the wrong kind give null instead of failing, and a copy shares no state with
 * its original.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/NumberText.h"

using platform::NumberText;
using platform::Value;

TEST(NumberText, LeadingDoubleReadsOnlyTheBeginning) {
    struct Case {
        const char* text;
        double expected;
    };
    // Hexadecimal, "inf" and "nan" read as 0; an exponent without digits is left unread, so "1e"
    // and "1e+" give 1; leading spaces, tabs and newlines are skipped.
    const Case cases[] = {
        {"25", 25},  {"25abc", 25}, {"abc", 0},    {"", 0},   {"  12", 12}, {"-3.5x", -3.5},  {"+5", 5},
        {".5", 0.5}, {"5.", 5},     {"1e3", 1000}, {"1e", 1}, {"1e+", 1},   {"2E-1", 0.2},    {"0x10", 0},
        {"inf", 0},  {"nan", 0},    {"-", 0},      {".", 0},  {"\t\n7", 7}, {"1.5e2kg", 150},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(NumberText::leadingDouble(c.text), c.expected) << '"' << c.text << '"';
    }
    // An exponent too large for a double clamps to the largest finite double rather than infinity.
    EXPECT_EQ(NumberText::leadingDouble("1e999"), std::numeric_limits<double>::max());
}

TEST(NumberText, LeadingIntegerStopsAtThePoint) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    // The integer reader truncates at the point ("-7.9" gives -7) and clamps out-of-range digits
    // to the int64 limits; the exact minimum "-9223372036854775808" reads without clamping.
    const Case cases[] = {
        {"12abc", 12},
        {"7.9", 7},
        {"-7.9", -7},
        {"x", 0},
        {"", 0},
        {" +42", 42},
        {"0x10", 0},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberText::leadingInteger(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(NumberText, LeadingBoolFollowsThePlatform) {
    // As the cases show, a leading "Y", "y", "T" or "t" is true, as is a leading integer other
    // than zero, so "-2" and "+001" are true.
    for (const char* yes : {"YES", "yes", "true", "T", "1", " 7", "+001", "-2"}) {
        EXPECT_TRUE(NumberText::leadingBool(yes)) << yes;
    }
    // Zero in any spelling ("000", "-0"), empty, blank and other text are false.
    for (const char* no : {"NO", "false", "0", "", " ", "000", "abc", "-0"}) {
        EXPECT_FALSE(NumberText::leadingBool(no)) << no;
    }
}

TEST(Value, KindsStayApart) {
    // Equality compares the kind as well as the number; only int and int64_t of the same number
    // are equal.
    EXPECT_NE(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_EQ(Value(std::int64_t{1}), Value(1));
    EXPECT_TRUE(Value("x").isString());
    EXPECT_TRUE(Value(true).isBool());
    // A bool also counts as a number, yet it still differs from the integer 1.
    EXPECT_TRUE(Value(true).isNumber());
    EXPECT_TRUE(Value().isNull());
    EXPECT_TRUE(Value(nullptr).isNull());
}

TEST(Value, FoundationReadersConvertEveryKind) {
    struct Case {
        Value value;
        std::int64_t integer;
        double real;
        bool boolean;
        std::string text;
    };
    // ".5" gives double 0.5 but integer 0 and bool false: the integer and bool readers stop at the
    // point. Doubles print without a trailing ".0" (25.0 becomes "25"), and arrays and
    // dictionaries read as zero, false and empty.
    const Case cases[] = {
        {Value(), 0, 0, false, ""},
        {Value(true), 1, 1, true, "1"},
        {Value(false), 0, 0, false, "0"},
        {Value(12), 12, 12, true, "12"},
        {Value(-3), -3, -3, true, "-3"},
        {Value(1.5), 1, 1.5, true, "1.5"},
        {Value(-7.9), -7, -7.9, true, "-7.9"},
        {Value(25.0), 25, 25, true, "25"},
        {Value(0.1), 0, 0.1, true, "0.1"},
        {Value("12abc"), 12, 12, true, "12abc"},
        {Value("0x10"), 0, 0, false, "0x10"},
        {Value(".5"), 0, 0.5, false, ".5"},
        {Value(Value::Array{Value(1)}), 0, 0, false, ""},
        {Value::dictionary({{"a", 1}}), 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.description());
        EXPECT_EQ(c.value.integerValue(), c.integer);
        EXPECT_DOUBLE_EQ(c.value.doubleValue(), c.real);
        EXPECT_EQ(c.value.boolValue(), c.boolean);
        EXPECT_EQ(c.value.stringValue(), c.text);
    }
    // A double beyond the int64 range clamps to its maximum, and NaN converts to 0.
    EXPECT_EQ(Value(1e300).integerValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(std::numeric_limits<double>::quiet_NaN()).integerValue(), 0);
}

TEST(Value, DictionaryAndArrayAccessNeverFails) {
    Value reply = Value::dictionary({{"STATE", 0}, {"MSG", "ok"}, {"DATAS", Value::array({1, "two"})}});
    EXPECT_EQ(reply["MSG"], Value("ok"));
    EXPECT_TRUE(reply["missing"].isNull());
    EXPECT_EQ(reply.find("missing"), nullptr);
    EXPECT_EQ(reply["DATAS"].at(1), Value("two"));
    EXPECT_TRUE(reply["DATAS"].at(7).isNull());
    // Indexing a string with a key gives null rather than failing.
    EXPECT_TRUE(reply["MSG"]["nested"].isNull());
    EXPECT_EQ(reply.size(), 3u);

    // Setting null keeps the key with a null value, so find still returns it; only erase removes
    // it, and erase reports false when nothing was there.
    reply.set("MSG", nullptr);
    EXPECT_TRUE(reply.find("MSG")->isNull());
    EXPECT_TRUE(reply.erase("MSG"));
    EXPECT_FALSE(reply.erase("MSG"));

    Value text("not a container");
    text.append(1);  // becomes an array
    EXPECT_EQ(text, Value::array({1}));
    text.set("k", 2);  // becomes a dictionary
    EXPECT_EQ(text, Value::dictionary({{"k", 2}}));
}

TEST(Value, CopiesAreIndependent) {
    Value original = Value::dictionary({{"list", Value::array({1})}});
    Value copy = original;
    // The copy's nested array is changed through mutable access; the original must keep its single
    // item.
    copy.asDictionary()->at("list").append(2);
    EXPECT_EQ(original["list"].size(), 1u);
    EXPECT_EQ(copy["list"].size(), 2u);
}

namespace {

// Lists the keys in the dictionary's iteration order; the Value passed must be a dictionary, as
// asDictionary() is dereferenced without a check.
std::vector<std::string> keysInOrder(const Value& dictionary) {
    std::vector<std::string> keys;
    for (const auto& [key, item] : *dictionary.asDictionary()) {
        keys.push_back(key);
    }
    return keys;
}

}  // namespace

TEST(Value, DictionaryEntriesComeInTheByteOrderOfTheirKeys) {
    Value dictionary;
    for (const char* key : {"b", "汉字", "B", "ab", "", "a b", "Z", "\x7f", "a"}) {
        dictionary.set(key, key);
    }
    // Byte order: the empty key first, uppercase before lowercase, "a b" before "ab" since a space
    // is below any letter, and the UTF-8 key last because its first byte is above 0x7f.
    const std::vector<std::string> expected = {"", "B", "Z", "a", "a b", "ab", "b", "\x7f", "汉字"};
    EXPECT_EQ(keysInOrder(dictionary), expected);
    EXPECT_EQ(dictionary.description(),
              "{: \"\", B: \"B\", Z: \"Z\", a: \"a\", a b: \"a b\", ab: \"ab\", b: \"b\", \x7f: \"\x7f\", "
              "汉字: \"汉字\"}");

    // Made in another order, it is the same dictionary.
    Value again;
    for (const char* key : {"a", "\x7f", "Z", "a b", "", "ab", "B", "汉字", "b"}) {
        again.set(key, key);
    }
    // Equality depends on the entries alone, not on the order they were set in.
    EXPECT_EQ(again, dictionary);
    again.set("ab", 1);
    EXPECT_NE(again, dictionary);
}

TEST(Value, DictionaryLookUpReplaceAndErase) {
    Value reply = Value::dictionary({{"TITLE", "t"}, {"ID", "7"}, {"SUB_TITLE", "s"}, {"TIME", "x"}});
    EXPECT_EQ(reply.description(), R"({ID: "7", SUB_TITLE: "s", TIME: "x", TITLE: "t"})");
    struct Case {
        const char* key;
        const char* found;  // nullptr: not there
    };
    // Lookup is exact: prefixes, longer keys and case changes of the stored keys are all missing,
    // and so is the empty key.
    const Case cases[] = {{"ID", "7"},     {"TITLE", "t"}, {"TIME", "x"},    {"SUB_TITLE", "s"},
                          {"", nullptr},   {"I", nullptr}, {"IDS", nullptr}, {"TITLEX", nullptr},
                          {"a", nullptr},  {"A", nullptr}, {"SUB", nullptr}, {"TIM", nullptr},
                          {"id", nullptr}, {"Z", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Value* found = reply.find(c.key);
        if (c.found == nullptr) {
            EXPECT_EQ(found, nullptr);
            EXPECT_TRUE(reply[c.key].isNull());
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, Value(c.found));
            EXPECT_EQ(reply[c.key], Value(c.found));
        }
    }

    reply.set("ID", 8);  // replaced in its place
    reply.set("AAA", Value::array({1}));
    reply.set("ZZZ", Value::dictionary({{"b", 2.5}, {"a", true}}));
    EXPECT_EQ(reply.size(), 6u);
    EXPECT_EQ(reply.description(),
              R"({AAA: [1], ID: 8, SUB_TITLE: "s", TIME: "x", TITLE: "t", ZZZ: {a: true, b: 2.5}})");
    EXPECT_TRUE(reply.erase("TIME"));
    EXPECT_TRUE(reply.erase("AAA"));
    EXPECT_TRUE(reply.erase("ZZZ"));
    EXPECT_FALSE(reply.erase("TIME"));
    EXPECT_EQ(reply.description(), R"({ID: 8, SUB_TITLE: "s", TITLE: "t"})");
    // The order of the list given to dictionary() does not matter, since entries are sorted.
    EXPECT_EQ(reply, Value::dictionary({{"SUB_TITLE", "s"}, {"TITLE", "t"}, {"ID", 8}}));
}

TEST(Value, OfEqualKeysInOneListTheFirstIsKept) {
    // In a Value::dictionary list with repeated keys the first of each is kept: "k" stays 1 and
    // "a" stays "x".
    const Value listed = Value::dictionary({{"k", 1}, {"a", "x"}, {"k", 2}, {"a", "y"}});
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed.description(), R"({a: "x", k: 1})");
    Value::Dictionary entries{{"k", 1}, {"k", 2}};
    // The Dictionary constructor also keeps the first "k", but operator[] replaces it, so "k" ends
    // at 3.
    entries["k"] = 3;
    entries["j"] = 4;
    EXPECT_EQ(Value(std::move(entries)).description(), "{j: 4, k: 3}");
}

TEST(Value, EntriesInAnyOrderMakeADictionaryKeepingTheLastOfEqualKeys) {
    struct Case {
        Value::Dictionary::Entries entries;
        const char* description;
    };
    const Case cases[] = {
        {{}, "{}"},
        {{{"k", 1}}, "{k: 1}"},
        {{{"b", 1}, {"a", 2}, {"b", 3}, {"", 4}}, "{: 4, a: 2, b: 3}"},
        {{{"a", 1}, {"a", 2}, {"a", 3}}, "{a: 3}"},
        {{{"c", 1}, {"b", 2}, {"a", 3}, {"c", 4}, {"b", 5}, {"d", 6}}, "{a: 3, b: 5, c: 4, d: 6}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // withLastOfEqualKeys takes the opposite rule to the list constructor: for b:1, a:2, b:3
        // the later b:3 is kept, and the result is still sorted.
        const Value value(Value::Dictionary::withLastOfEqualKeys(c.entries));
        EXPECT_EQ(value.description(), c.description);
    }
}
