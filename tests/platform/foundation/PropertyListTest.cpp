/*
 * Tests PropertyList serialization and parsing in the XML and binary formats. Most tests build a
 * Value, pass it through roundTrip (serialize, then parse) in each format of kFormats, and check
 * the kind as well as the value, so that 1.0 never comes back as an integer or "1" as a number.
 * Other tests feed hand-written XML, or binary built with testplist::assemble, and expect refusal
 * with exactly one log line. The limits checked are 512 levels of nesting, dates within the years
 * 1 to 9999, text that is valid UTF-8, and shared binary objects that would expand too far.
 * withoutNulls, storable, writeFile and readFile are checked for what they drop, clean or keep.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyListDetail.h"
#include "tests/platform/foundation/BinaryPlistBuilder.h"
#include "tests/support/StrictXml.h"

using platform::Date;
using platform::Files;
using platform::LogCapture;
using platform::PropertyList;
using platform::Value;
using Format = platform::PropertyList::Format;

namespace {

// Every format loop runs through both formats, XML first.
constexpr Format kFormats[] = {Format::Xml, Format::Binary};

const char* nameOf(Format format) {
    return format == Format::Xml ? "XML" : "binary";
}

// On failure, returns a null Value, so the caller's comparison also fails. The EXPECTs have
// already reported which step failed, with the value or the bytes.
Value roundTrip(const Value& value, Format format) {
    const std::optional<std::string> bytes = PropertyList::serialize(value, format);
    EXPECT_TRUE(bytes.has_value()) << value.description();
    if (!bytes) {
        return Value();
    }
    const std::optional<Value> back = PropertyList::parse(*bytes);
    EXPECT_TRUE(back.has_value()) << *bytes;
    return back ? *back : Value();
}

// operator== would call -0.0 equal to 0.0 and any NaN unequal to itself, so the eight bytes are
// compared instead.
bool sameBits(double a, double b) {
    // The bits, not the values: -0.0 against 0.0, and NaNs.
    return std::memcmp(&a, &b, sizeof a) == 0;  // NOLINT(bugprone-suspicious-memory-comparison)
}

// Every kind a property list holds, with the values whose kinds are easy to mix up.
Value everyPropertyListKind() {
    // phone is above 2^32, so it needs more than four bytes, and min and max test both ends of
    // int64. The text entries look like numbers and bools but must stay strings.
    return Value::dictionary({
        {"integer", 42},
        {"zero", 0},
        {"negative", -7},
        {"phone", std::int64_t{13800138000}},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"max", std::numeric_limits<std::int64_t>::max()},
        {"real", 2.5},
        {"wholeReal", 1.0},
        {"negativeReal", -0.125},
        {"yes", true},
        {"no", false},
        {"numericText", "1"},
        {"realText", "1.0"},
        {"boolText", "true"},
        {"emptyText", ""},
        {"", "an empty key"},
        {"spaces", "  padded  "},
        {"chinese", "首页 资讯 应用 我的"},
        {"markup", "& < > \" ' ]]> <![CDATA[x]]>"},
        {"lines", "one\ntwo\tthree"},
        {"data", Value(Value::Bytes{0, 1, 2, 0xFF, 0x80})},
        {"emptyData", Value(Value::Bytes{})},
        {"date", Value(Date{1700000000})},
        {"emptyArray", Value::array()},
        {"emptyDictionary", Value::dictionary()},
        {"nested",
         Value::dictionary({{"list", Value::array({1, 2.0, "3", false,
                                                   Value::array({Value::dictionary({{"deep", "yes"}})})})},
                            {"中文键", "值"},
                            {"a&b<c>", Value::dictionary()}})},
    });
}

}  // namespace

TEST(PropertyList, EveryKindRoundTripsInBothFormats) {
    const Value value = everyPropertyListKind();
    for (Format format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        const Value back = roundTrip(value, format);
        // The kind checks catch a value that reads back as a neighbouring kind, such as 1.0 as an
        // integer or "true" as a bool.
        EXPECT_EQ(back, value) << back.description();
        EXPECT_TRUE(back["integer"].isInteger());
        EXPECT_TRUE(back["wholeReal"].isReal());
        EXPECT_TRUE(back["yes"].isBool());
        EXPECT_TRUE(back["no"].isBool());
        EXPECT_TRUE(back["numericText"].isString());
        EXPECT_TRUE(back["realText"].isString());
        EXPECT_TRUE(back["boolText"].isString());
        EXPECT_TRUE(back["data"].isData());
        EXPECT_TRUE(back["date"].isDate());
        EXPECT_TRUE(back["emptyArray"].isArray());
        EXPECT_TRUE(back["emptyDictionary"].isDictionary());
        EXPECT_EQ(back["negative"], Value(-7));
        EXPECT_EQ(back["min"], Value(std::numeric_limits<std::int64_t>::min()));
        EXPECT_EQ(back["chinese"], Value("首页 资讯 应用 我的"));
    }
}

TEST(PropertyList, ScalarsAtTheTopRoundTrip) {
    // Scalars and an empty container at the top level, outside any dictionary. The last entry is
    // an array holding only an empty array.
    const Value scalars[] = {Value(1),   Value(-1),  Value(0.5),     Value(true),
                             Value("x"), Value(""),  Value(Date{0}), Value(Value::Bytes{7}),
                             Value("0"), Value(0.0), Value(false),   Value::array({Value::array()})};
    for (Format format : kFormats) {
        for (const Value& value : scalars) {
            SCOPED_TRACE(std::string(nameOf(format)) + " " + value.description());
            const Value back = roundTrip(value, format);
            EXPECT_EQ(back, value);
            EXPECT_EQ(back.kind(), value.kind());
        }
    }
}

TEST(PropertyList, RealsSurviveXmlExactly) {
    // Covers values that need all 17 significant digits (0.1, 1.0/3), the largest value, the
    // smallest normal value, the smallest denormal, epsilon, and 2^53 + 1, which is already 2^53
    // as a double. It also covers a large whole number and both infinities.
    const double reals[] = {0.1,
                            1e-7,
                            1.0 / 3,
                            123456789.123,
                            -2.5e-300,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::epsilon(),
                            9007199254740993.0,
                            1e21,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (Format format : kFormats) {
        for (double real : reals) {
            SCOPED_TRACE(std::string(nameOf(format)) + " " + std::to_string(real));
            const Value back = roundTrip(Value(real), format);
            ASSERT_TRUE(back.isReal());
            EXPECT_TRUE(sameBits(*back.asReal(), real)) << *back.asReal();
        }
        // NaN is checked with isnan, not sameBits, so its payload bits are not required to
        // survive.
        const Value nan = roundTrip(Value(std::numeric_limits<double>::quiet_NaN()), format);
        ASSERT_TRUE(nan.isReal());
        EXPECT_TRUE(std::isnan(*nan.asReal()));
    }
    // libplist writes -0.0 as "0.0" in XML: the same number, without its sign.
    const Value negativeZero = roundTrip(Value(-0.0), Format::Xml);
    EXPECT_EQ(negativeZero, Value(0.0));
    // Binary keeps the sign bit of -0.0.
    EXPECT_TRUE(sameBits(*roundTrip(Value(-0.0), Format::Binary).asReal(), -0.0));
}

TEST(PropertyList, LargeAndNegativeIntegersKeepTheirValue) {
    // Values just inside and just past the 1-, 2-, 4- and 8-byte limits, on both sides of zero.
    const std::int64_t integers[] = {-1,
                                     -128,
                                     -129,
                                     -32769,
                                     -2147483649LL,
                                     255,
                                     256,
                                     65536,
                                     4294967296LL,
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()};
    for (Format format : kFormats) {
        for (std::int64_t integer : integers) {
            SCOPED_TRACE(std::string(nameOf(format)) + " " + std::to_string(integer));
            EXPECT_EQ(roundTrip(Value(integer), format), Value(integer));
        }
    }
    // A negative integer is written in decimal with a minus sign.
    const std::string xml = *PropertyList::serialize(Value(-5), Format::Xml);
    EXPECT_NE(xml.find("<integer>-5</integer>"), std::string::npos) << xml;
}

TEST(PropertyList, DatesKeepWholeSecondsInXmlAndEverythingInBinary) {
    // A binary date is a double counted from 978307200 seconds after the Unix epoch, so -0.5 reads
    // as 978307199.5.
    EXPECT_EQ(PropertyList::parse(testplist::assemble({testplist::date(-0.5)}, 0)), Value(Date{978307199.5}));

    // Binary keeps the double as it is, before 2001 and far from it too.
    const double binaryDates[] = {
        1700000000.25,  978307199.5,   978307200.0 - 0.25, -1.75, 0, 63113904000.0 - 978307200.0,
        -62135596800.0, 253402300799.0};
    // Binary dates must come back bit for bit, including fractions, values before that reference
    // point, and the ends of the years 1 and 9999 (-62135596800 and 253402300799).
    for (double seconds : binaryDates) {
        SCOPED_TRACE(seconds);
        const Value back = roundTrip(Value(Date{seconds}), Format::Binary);
        ASSERT_TRUE(back.isDate());
        EXPECT_EQ(back.asDate()->secondsSince1970, seconds);
    }
    // XML holds whole seconds, rounded down.
    EXPECT_EQ(roundTrip(Value(Date{1700000000.75}), Format::Xml), Value(Date{1700000000}));
    EXPECT_EQ(roundTrip(Value(Date{-1.75}), Format::Xml), Value(Date{-2}));
    EXPECT_EQ(roundTrip(Value(Date{978307199.5}), Format::Xml), Value(Date{978307199}));
    EXPECT_EQ(roundTrip(Value(Date{-62135596800.0}), Format::Xml), Value(Date{-62135596800.0}));

    const std::string xml = *PropertyList::serialize(Value(Date{0}), Format::Xml);
    EXPECT_NE(xml.find("<date>1970-01-01T00:00:00Z</date>"), std::string::npos) << xml;
    const std::optional<Value> parsed =
        PropertyList::parse("<plist version=\"1.0\"><date>2001-01-01T00:00:00Z</date></plist>");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, Value(Date{978307200}));

    LogCapture log;
    // One second before the year 1, one second past the year 9999, NaN and infinity are refused in
    // both formats.
    for (double bad : {-62135596801.0, 253402300800.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        for (Format format : kFormats) {
            EXPECT_FALSE(PropertyList::serialize(Value(Date{bad}), format)) << bad;
        }
    }
    EXPECT_TRUE(log.contains("date outside the years 1 to 9999"));
}

TEST(PropertyList, DictionaryKeysComeOutSorted) {
    // The expected order puts "Mid" before "alpha" and "中" last, which is the order of their UTF-8
    // bytes.
    const Value value = Value::dictionary({{"zeta", 1}, {"alpha", 2}, {"Mid", 3}, {"中", 4}, {"beta", 5}});
    const std::string xml = *PropertyList::serialize(value, Format::Xml);
    std::vector<std::size_t> positions;
    for (const char* key :
         {"<key>Mid</key>", "<key>alpha</key>", "<key>beta</key>", "<key>zeta</key>", "<key>中</key>"}) {
        positions.push_back(xml.find(key));
        ASSERT_NE(positions.back(), std::string::npos) << key << "\n" << xml;
    }
    // Each key was found, so the positions rise only if the keys were written in that order.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << xml;
}

TEST(PropertyList, XmlEscapesMarkupAndKeepsChineseAsIs) {
    const Value value = Value::dictionary({{"a&b", "x < y > z & 首页"}});
    const std::string xml = *PropertyList::serialize(value, Format::Xml);
    EXPECT_NE(xml.find("<key>a&amp;b</key>"), std::string::npos) << xml;
    // Only &, < and > are escaped. The Chinese text is written as UTF-8, not as character
    // references.
    EXPECT_NE(xml.find("<string>x &lt; y &gt; z &amp; 首页</string>"), std::string::npos) << xml;
    EXPECT_EQ(*PropertyList::parse(xml), value);
    EXPECT_EQ(roundTrip(value, Format::Binary), value);
}

TEST(PropertyList, ReadsHandWrittenXml) {
    // Starts with a UTF-8 byte order mark, then a declaration, a DOCTYPE and comments, all of
    // which the reader must skip.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<!-- written by hand -->\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "  <key>BASEURL</key> <string>http://127.0.0.1:8080/app</string>\n"
        "  <!-- a comment between entries -->\n"
        "  <key>escaped</key><string>&lt;&amp;&gt;&quot;&apos;&#20013;&#x6587;<![CDATA[<raw & "
        "text>]]></string>\n"
        "  <key>count</key><integer> 12 </integer>\n"
        "  <key>hex</key><integer>0x1F</integer>\n"
        "  <key>minus</key><integer>-3</integer>\n"
        "  <key>ratio</key><real>1.5e3</real>\n"
        "  <key>whole</key><real>2</real>\n"
        "  <key>on</key><true/>\n"
        "  <key>off</key><false></false>\n"
        "  <key>bytes</key><data>\n    AAEC\n    /w==\n  </data>\n"
        "  <key>empty</key><string/>\n"
        "  <key>list</key><array><integer>1</integer><array/><dict/></array>\n"
        "  <key></key><string>empty key</string>\n"
        "</dict>\n"
        "</plist>\n"
        "<!-- trailing comment -->\n";
    const std::optional<Value> value = PropertyList::parse(xml);
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["BASEURL"], Value("http://127.0.0.1:8080/app"));
    // Named entities, decimal and hexadecimal character references, and a CDATA section all join
    // into one string.
    EXPECT_EQ((*value)["escaped"], Value("<&>\"'中文<raw & text>"));
    // Spaces around an integer are accepted, and so is a 0x prefix: 0x1F reads as 31.
    EXPECT_EQ((*value)["count"], Value(12));
    EXPECT_EQ((*value)["hex"], Value(31));
    EXPECT_EQ((*value)["minus"], Value(-3));
    EXPECT_EQ((*value)["ratio"], Value(1500.0));
    // A real written without a point or exponent stays a real.
    EXPECT_EQ((*value)["whole"], Value(2.0));
    EXPECT_EQ((*value)["on"], Value(true));
    EXPECT_EQ((*value)["off"], Value(false));
    // Base64 broken by newlines and indentation must still read as these four bytes.
    EXPECT_EQ((*value)["bytes"], Value(Value::Bytes{0, 1, 2, 0xFF}));
    EXPECT_EQ((*value)["empty"], Value(""));
    EXPECT_EQ((*value)["list"], Value::array({1, Value::array(), Value::dictionary()}));
    // The empty key is an ordinary key.
    EXPECT_EQ((*value)[""], Value("empty key"));

    // A bare value without <plist> is read too, as libplist does.
    EXPECT_EQ(PropertyList::parse("<array><string>x</string></array>"), Value::array({"x"}));
}

TEST(PropertyList, UidsReadAsCfUidDictionariesInBothFormats) {
    // XML spells a UID as {"CF$UID": n}, and libplist reads it back as that dictionary; a binary
    // UID gives the same dictionary, so both formats agree.
    const Value uid = Value::dictionary({{"CF$UID", 7}});
    const std::optional<Value> fromXml =
        PropertyList::parse("<plist><dict><key>CF$UID</key><integer>7</integer></dict></plist>");
    EXPECT_EQ(fromXml, uid);

    // testplist::uid builds a binary UID object, which reads as the same CF$UID dictionary as the
    // XML form.
    const std::string binary = testplist::assemble({testplist::uid(7)}, 0);
    EXPECT_EQ(PropertyList::parse(binary), uid);

    const std::string nested =
        testplist::assemble({testplist::array({1, 2}), testplist::uid(0), testplist::uid(255)}, 0);
    EXPECT_EQ(PropertyList::parse(nested),
              Value::array({Value::dictionary({{"CF$UID", 0}}), Value::dictionary({{"CF$UID", 255}})}));

    // Written by PropertyList, such a dictionary stays a dictionary.
    const std::string written = *PropertyList::serialize(uid, Format::Binary);
    EXPECT_EQ(PropertyList::parse(written), uid);
}

TEST(PropertyList, LargeBinaryListsUseWideOffsetsAndReferences) {
    // Past 64 KiB of objects and 65536 objects, offsets and references take four bytes.
    Value::Array items;
    // Together with the array itself, this is more than 65536 objects, so two-byte references no
    // longer fit.
    for (int i = 0; i < 70000; ++i) {
        items.push_back(Value("item " + std::to_string(i)));
    }
    const Value value(std::move(items));
    const std::string bytes = *PropertyList::serialize(value, Format::Binary);
    // The trailer is the last 32 bytes. Byte 6 holds the offset width and byte 7 the reference
    // width.
    const auto* trailer = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 32);
    EXPECT_EQ(trailer[6], 4);  // offset size
    EXPECT_EQ(trailer[7], 4);  // reference size
    EXPECT_EQ(PropertyList::parse(bytes), value);

    // libplist writes 3-byte offsets and references (and UIDs); other widths up to 8 read too.
    using namespace testplist;
    for (int width : {3, 5, 8}) {
        SCOPED_TRACE(width);
        const std::string odd =
            assemble({array({1, 2}, width), ascii("a"), "\x82" + bigEndian(70000, 3)}, 0, width, width);
        EXPECT_EQ(PropertyList::parse(odd), Value::array({"a", Value::dictionary({{"CF$UID", 70000}})}));
    }
}

TEST(PropertyList, BinarySetsReadAsArrays) {
    using namespace testplist;
    // The top object is a two-entry set referring to objects 1 and 2. It reads back as an array of
    // those values.
    const std::string set = assemble({"\xC2\x01\x02", integer(1), ascii("x")}, 0);
    EXPECT_EQ(PropertyList::parse(set), Value::array({1, "x"}));
}

TEST(PropertyList, NullsCannotBeWritten) {
    const Value withNulls[] = {
        Value(),
        Value::array({1, Value(), 3}),
        Value::dictionary({{"a", Value::dictionary({{"b", Value::array({Value()})}})}}),
    };
    for (Format format : kFormats) {
        for (const Value& value : withNulls) {
            LogCapture log;
            EXPECT_FALSE(PropertyList::serialize(value, format)) << value.description();
            // Each refused write logs exactly one line, which mentions null.
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("null"));
        }
    }
    LogCapture log;
    EXPECT_FALSE(PropertyList::serialize(withNulls[2], Format::Xml));
    // The log gives the path to the null: key a, then key b, then index 0.
    EXPECT_TRUE(log.contains("at /a/b[0]")) << log.lines().front();
}

TEST(PropertyList, TextThatIsNotUtf8CannotBeWritten) {
    // Invalid bytes, an embedded NUL, an overlong encoding used as a key, and an encoded
    // surrogate. Each is refused in both formats with one log line.
    const Value bad[] = {
        Value(std::string("\xFF\xFE")), Value(std::string("a\0b", 3)),
        Value::dictionary({{std::string("\xC0\x80"), 1}}),
        Value(std::string("\xED\xA0\x80")),  // a surrogate
    };
    for (Format format : kFormats) {
        for (const Value& value : bad) {
            LogCapture log;
            EXPECT_FALSE(PropertyList::serialize(value, format)) << value.description();
            EXPECT_EQ(log.lines().size(), 1u);
        }
    }
}

TEST(PropertyList, NestingUpToTheLimit) {
    Value deep = Value(1);
    // 1 inside kMaxDepth arrays is the deepest value either format writes. One more wrapping array
    // makes serialization fail.
    for (int i = 0; i < PropertyList::kMaxDepth; ++i) {
        deep = Value::array({deep});
    }
    for (Format format : kFormats) {
        SCOPED_TRACE(nameOf(format));
        EXPECT_EQ(roundTrip(deep, format), deep);
        LogCapture log;
        EXPECT_FALSE(PropertyList::serialize(Value::array({deep}), format));
        EXPECT_TRUE(log.contains("nesting deeper than 512 levels"));
    }
}

TEST(PropertyList, WithoutNullsDropsNullEntriesEverywhere) {
    const Value value = Value::dictionary({
        {"keep", 1},
        {"drop", Value()},
        {"list", Value::array({Value(), "a", Value(), Value::dictionary({{"x", Value()}, {"y", 2}})})},
    });
    const Value expected = Value::dictionary({
        {"keep", 1},
        {"list", Value::array({"a", Value::dictionary({{"y", 2}})})},
    });
    // A null in a dictionary drops its key. Nulls in arrays are removed and the rest close up, so
    // "a" moves to index 0. A null-free scalar comes back as it is.
    EXPECT_EQ(PropertyList::withoutNulls(value), expected);
    EXPECT_TRUE(PropertyList::serialize(PropertyList::withoutNulls(value)).has_value());
    EXPECT_EQ(PropertyList::withoutNulls(Value("x")), Value("x"));
}

TEST(PropertyList, StorableCleansOrLeavesOutWhatCannotBeHeldAndSaysSoOnce) {
    using namespace std::string_literals;
    // 601 arrays inside a dictionary; the copy keeps the 511 that end at level 511.
    Value deep = Value::array();
    for (int level = 0; level < 600; ++level) {
        deep = Value::array({deep});
    }
    // Starting from one empty array and wrapping it 510 times gives 511 arrays.
    Value kept = Value::array();
    for (int level = 0; level < 510; ++level) {
        kept = Value::array({kept});
    }
    struct Case {
        const char* name;
        Value value;
        Value expected;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"plain values stay", Value::dictionary({{"alert", "新品"}, {"n", 1}}),
         Value::dictionary({{"alert", "新品"}, {"n", 1}}), false},
        {"NUL taken out of a text", Value::dictionary({{"alert", "a\0b"s}}),
         Value::dictionary({{"alert", "ab"}}), true},
        {"NUL taken out of a key", Value::dictionary({{"bi\0d"s, "7"}}), Value::dictionary({{"bid", "7"}}),
         true},
        {"a cleaned key that meets a kept one is left out",
         Value::dictionary({{"bid", "kept"}, {"bi\0d"s, "dropped"}}), Value::dictionary({{"bid", "kept"}}),
         true},
        {"nulls left out", Value::array({"a", Value(), "b"}), Value::array({"a", "b"}), true},
        {"text that is not UTF-8 left out", Value::array({"ok", "\xff\xfe"s}), Value::array({"ok"}), true},
        {"nesting past 512 levels left out", Value::dictionary({{"deep", deep}, {"id", "1"}}),
         Value::dictionary({{"deep", kept}, {"id", "1"}}), true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LogCapture log;
        // The second argument prefixes the log line ("messages:"). Each case logs at most one
        // line, however many parts were cleaned.
        const Value stored = PropertyList::storable(test.value, "messages");
        EXPECT_EQ(stored, test.expected);
        // Whatever storable returns must serialize in both formats.
        EXPECT_TRUE(PropertyList::serialize(stored).has_value());
        EXPECT_TRUE(PropertyList::serialize(stored, PropertyList::Format::Binary).has_value());
        EXPECT_EQ(log.contains("messages:"), test.logged);
        EXPECT_EQ(log.lines().size(), test.logged ? 1u : 0u);
    }
}

namespace {

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plist-test-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in the writable buffer and creates the folder with
        // owner-only access.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

TEST(PropertyList, FilesRoundTripAndAFailedWriteKeepsTheOldFile) {
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "Settings.plist";
    const Value first = Value::dictionary({{"name", "首页"}, {"count", 3}});
    for (Format format : kFormats) {
        ASSERT_TRUE(PropertyList::writeFile(file, first, format));
        EXPECT_EQ(PropertyList::readFile(file), first);
    }
    // The bytes of the last good write, compared after the failed write.
    const std::optional<std::string> before = Files::read(file);

    LogCapture log;
    // The null makes serialization fail, so the write must leave the file as it was and log "not
    // written".
    EXPECT_FALSE(PropertyList::writeFile(file, Value::dictionary({{"name", Value()}})));
    EXPECT_EQ(Files::read(file), before);
    EXPECT_EQ(PropertyList::readFile(file), first);
    EXPECT_TRUE(log.contains("not written"));
    // No temporary file is left behind.
    EXPECT_EQ(Files::contentsOfDirectory(folder.path()), std::vector<std::string>{"Settings.plist"});

    // A missing file and a dict whose key has no value both read as nothing.
    EXPECT_FALSE(PropertyList::readFile(folder.path() / "missing.plist"));
    ASSERT_TRUE(
        Files::writeAtomically(folder.path() / "bad.plist", "<plist><dict><key>a</key></dict></plist>"));
    EXPECT_FALSE(PropertyList::readFile(folder.path() / "bad.plist"));
}

TEST(PropertyList, XmlFilesHoldOnlyWhatXmlAllowsAndAnyXmlReaderReadsThem) {
    using namespace std::string_literals;
    using Texts = std::vector<std::pair<std::string, std::string>>;
    const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* name;
        std::string text;
        std::string stored;
        bool logged;
    };
    // C0 controls other than tab, line feed and carriage return, as well as U+FFFE and U+FFFF, are
    // not allowed in XML. writeFile replaces each of them with U+FFFD and logs once. So the escape
    // byte before "[31m" turns into U+FFFD, and the text that follows is kept. DEL, C1 controls,
    // U+FFFD, U+FDD0 and U+10FFFF are allowed and stay.
    const std::vector<Case> cases = {
        {"C0 controls", "a\x01 b\x08 c\x0B\x0C \x1B[31m red \x1F"s,
         "a" + replacement + " b" + replacement + " c" + replacement + replacement + " " + replacement +
             "[31m red " + replacement,
         true},
        {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "x" + replacement + "y" + replacement + "z",
         true},
        {"tab and line feed", "a\tb\nc", "a\tb\nc", false},
        {"carriage returns, alone and before a line feed", "a\rb\r\nc\r", "a\rb\r\nc\r", false},
        {"DEL, a C1 control, U+FFFD, a noncharacter XML allows, U+10FFFF and Chinese",
         "\x7F \xC2\x85 \xEF\xBF\xBD \xEF\xB7\x90 \xF4\x8F\xBF\xBF 首页",
         "\x7F \xC2\x85 \xEF\xBF\xBD \xEF\xB7\x90 \xF4\x8F\xBF\xBF 首页", false},
    };
    TemporaryFolder folder;
    const std::filesystem::path file = folder.path() / "NOTIFICATION_MSG_PLIST.plist";
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The text as a value and inside a key.
        const Value value = Value::dictionary({{"alert", test.text}, {"k:" + test.text, "key"}});
        const Value expected = Value::dictionary({{"alert", test.stored}, {"k:" + test.stored, "key"}});
        LogCapture log;
        ASSERT_TRUE(PropertyList::writeFile(file, value));
        const std::optional<std::string> bytes = Files::read(file);
        ASSERT_TRUE(bytes.has_value());
        // readStrictXml must find the file well-formed and holding exactly these four texts, in
        // this order.
        const testsupport::StrictXml xml = testsupport::readStrictXml(*bytes);
        EXPECT_TRUE(xml.wellFormed) << xml.error << "\n" << *bytes;
        EXPECT_EQ(
            xml.texts,
            (Texts{
                {"key", "alert"}, {"string", test.stored}, {"key", "k:" + test.stored}, {"string", "key"}}));
        const std::optional<Value> back = PropertyList::readFile(file);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, expected) << back->description();
        // One line for the save, which never shows the text itself.
        EXPECT_EQ(log.lines().size(), test.logged ? 1u : 0u);
        // Neither the text's escape sequence nor the "alert" key appears in the log.
        EXPECT_FALSE(log.contains("[31m"));
        EXPECT_FALSE(log.contains("alert"));
        // A binary property list holds every character as it is.
        EXPECT_EQ(roundTrip(value, Format::Binary), value);
    }
}

TEST(PropertyList, KeysThatMeetOnceCleanedKeepTheUntouchedOrTheFirst) {
    using namespace std::string_literals;
    // Cleaned, a\x01 and a\x02 both become "a" followed by U+FFFD. b\x03 meets a key that already
    // was "b" followed by U+FFFD.
    const Value value = Value::dictionary({
        {"a\x01"s, "first"},
        {"a\x02"s, "second"},
        {"b\x03"s, "cleaned"},
        {"b\xEF\xBF\xBD", "untouched"},
        {"c", "plain"},
    });
    const std::optional<std::string> xml = PropertyList::serialize(value);
    ASSERT_TRUE(xml.has_value());
    const testsupport::StrictXml strict = testsupport::readStrictXml(*xml);
    EXPECT_TRUE(strict.wellFormed) << strict.error << "\n" << *xml;
    const std::optional<Value> back = PropertyList::parse(*xml);
    ASSERT_TRUE(back.has_value());
    // The first of the two cleaned a keys is kept. The b key that needed no cleaning wins over the
    // cleaned one.
    EXPECT_EQ(*back, Value::dictionary({
                         {"a\xEF\xBF\xBD", "first"},
                         {"b\xEF\xBF\xBD", "untouched"},
                         {"c", "plain"},
                     }))
        << back->description();
}

TEST(PropertyList, DamagedXmlIsRefused) {
    std::string deep = "<plist>";
    // Opens kMaxDepth + 1 arrays inside plist, one level past the limit, and closes them all.
    for (int i = 0; i <= PropertyList::kMaxDepth; ++i) {
        deep += "<array>";
    }
    for (int i = 0; i <= PropertyList::kMaxDepth; ++i) {
        deep += "</array>";
    }
    deep += "</plist>";
    // Each text is either malformed XML or a plist that breaks a rule. The rules cover missing,
    // extra or unpaired values and keys; unknown, mismatched or wrongly cased tags; undefined
    // entities and bad references; NUL or invalid bytes; integers with a fraction, a leading zero,
    // a character reference or a value past int64; other real notations; dates out of form or out
    // of range; and bad Base64. They also cover an attribute on a value tag, an unquoted attribute
    // value, internal entity declarations, processing instructions and deep nesting.
    const std::string cases[] = {
        "",
        "   ",
        "garbage",
        "<html><body>502</body></html>",
        "<plist></plist>",
        "<plist/>",
        "<plist>",
        // Truncated input that libplist 2.2 reads as an empty dictionary.
        "<plist><dict><key>a</key></dict>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><key>a</key><string>b</string>",
        "<plist><array><integer>1</integer>",
        "<plist><array><integer>1</integer></array>",
        "<plist><dict><key>a</key><key>b</key></dict></plist>",
        "<plist><dict><string>x</string></dict></plist>",
        "<plist><dict><key>a</key><true/><true/></dict></plist>",
        "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>",
        "<plist><key>k</key></plist>",
        "<plist><string>x</string><string>y</string></plist>",
        "<plist><array><true/></array><junk>",
        "<plist><array><true/></array></plist><array/>",
        "<plist><array><true/></array></plist>trailing",
        "<plist><array></dict></plist>",
        "<array><plist></array></plist>",
        "<plist><plist><true/></plist></plist>",
        "<plist><foo/></plist>",
        "<plist><String>x</String></plist>",
        "<plist><string>a<b/>c</string></plist>",
        "<plist><string>&unknown;</string></plist>",
        "<plist><string>&ampx;</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><string>&#xD800;</string></plist>",
        "<plist><string>&#x110000;</string></plist>",
        "<plist><string>a &amp b</string></plist>",
        std::string("<plist><string>a\0b</string></plist>", 34),
        "<plist><string>\xFF\xFE</string></plist>",
        "<plist><string><![CDATA[x</string></plist>",
        "<plist><string>x<!-- y</string></plist>",
        "<plist><integer>abc</integer></plist>",
        "<plist><integer></integer></plist>",
        "<plist><integer/></plist>",
        "<plist><integer>1.5</integer></plist>",
        "<plist><integer>010</integer></plist>",
        "<plist><integer>9223372036854775808</integer></plist>",
        "<plist><integer>-9223372036854775809</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><integer>&#49;</integer></plist>",
        "<plist><real>abc</real></plist>",
        "<plist><real>1,5</real></plist>",
        "<plist><real>0x1p3</real></plist>",
        "<plist><real>1e</real></plist>",
        "<plist><date>garbage</date></plist>",
        "<plist><date>2001-01-01T00:00:00.5Z</date></plist>",
        "<plist><date>2001-13-01T00:00:00Z</date></plist>",
        "<plist><date>12345-01-01T00:00:00Z</date></plist>",
        "<plist><date>0000-12-31T00:00:00Z</date></plist>",
        "<plist><data>!!!</data></plist>",
        "<plist><data>QQ</data></plist>",
        "<plist><data>QQ==QQ==</data></plist>",
        "<plist><true>x</true></plist>",
        "<plist><array attr=\"1\"></array></plist>",
        "<plist version=1.0><true/></plist>",
        "<!DOCTYPE plist [<!ENTITY a \"b\">]><plist><string>&a;</string></plist>",
        "<plist><?pi?><true/></plist>",
        "<?xml version=\"1.0\"",
        "<!-- unterminated",
        deep,
    };
    for (const std::string& text : cases) {
        LogCapture log;
        EXPECT_FALSE(PropertyList::parse(text)) << text.substr(0, 80);
        // Each refusal logs exactly one line, whatever the reason.
        EXPECT_EQ(log.lines().size(), 1u) << text.substr(0, 80);
    }
}

TEST(PropertyList, DamagedBinaryIsRefused) {
    using namespace testplist;
    // A valid binary list of every kind, the base for the prefixes and damaged trailers below.
    const std::string valid = *PropertyList::serialize(everyPropertyListKind(), Format::Binary);
    ASSERT_TRUE(PropertyList::parse(valid));

    std::vector<std::string> cases = {
        "bplist00",
        "bplist00" + std::string(32, '\0'),
        "bplist00garbage garbage garbage garbage garbage garbage",
        // A cycle: an array holding itself, and two arrays holding each other.
        assemble({array({0})}, 0),
        assemble({array({1}), array({0})}, 0),
        // A reference to a missing object.
        assemble({array({5})}, 0),
        // The top object past the end.
        assemble({integer(1)}, 3),
        // A key that is not a string.
        assemble({dictionary({1}, {2}), integer(1), integer(2)}, 0),
        // A 128-bit integer.
        assemble({"\x14" + std::string(16, '\x01')}, 0),
        // A lone surrogate in UTF-16 text.
        assemble({utf16({0x61, 0xD800})}, 0),
        // A string whose length runs past the object area.
        assemble({"\x5F\x10\xFF"
                  "abc"},
                 0),
        // ASCII text that is not UTF-8, and text with NUL.
        assemble({ascii("\xFF")}, 0),
        assemble({ascii(std::string("a\0b", 3))}, 0),
        // Dates outside the years 1 to 9999, and not a number.
        assemble({date(1e300)}, 0),
        assemble({date(-63200000000.0)}, 0),
        assemble({date(std::numeric_limits<double>::quiet_NaN())}, 0),
        // An unknown marker, a null marker.
        assemble({"\x70"}, 0),
        assemble({std::string(1, '\0')}, 0),
    };
    // Every prefix of a valid file (bar the file itself).
    for (std::size_t length = 0; length < valid.size(); length += 3) {
        // A prefix at every third length from 0 up, each shorter than the whole file, so none
        // holds the real trailer.
        cases.push_back(valid.substr(0, length));
    }
    // A trailer with a bad offset size, reference size, or table offset.
    for (std::size_t at : {6u, 7u, 31u}) {
        std::string damaged = valid;
        // Sets byte 6 (offset width) or byte 7 (reference width) to 3, or sets byte 31, the low
        // byte of the offset table's position, to 0xF0.
        damaged[damaged.size() - 32 + at] = static_cast<char>(at == 31 ? 0xF0 : 3);
        cases.push_back(damaged);
    }
    for (const std::string& bytes : cases) {
        LogCapture log;
        EXPECT_FALSE(PropertyList::parse(bytes)) << bytes.size();
        EXPECT_EQ(log.lines().size(), 1u);
    }

    // Bytes flipped anywhere: no crash, whatever the outcome.
    for (std::size_t i = 0; i < valid.size(); ++i) {
        std::string damaged = valid;
        // XOR with 0x5A changes four bits of one byte. The parse may succeed or fail, and only a
        // crash would fail the test.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        (void)PropertyList::parse(damaged);
    }
}

TEST(PropertyList, HostileBinaryNestingIsRefused) {
    using namespace testplist;
    // object 0 is an integer; object k an array holding object k - 1.
    const auto chain = [](int levels) {
        std::vector<std::string> objects = {integer(1)};
        for (int k = 1; k <= levels; ++k) {
            // References are two bytes wide, enough to reach the 20001 objects of the longest
            // chain.
            objects.push_back(array({static_cast<std::uint64_t>(k - 1)}, 2));
        }
        // The top object is the last array, so the integer sits inside levels arrays.
        return assemble(objects, static_cast<std::uint64_t>(levels), 2);
    };
    // kMaxDepth arrays around the integer still read, and one more array is refused.
    EXPECT_TRUE(PropertyList::parse(chain(PropertyList::kMaxDepth)));
    LogCapture log;
    EXPECT_FALSE(PropertyList::parse(chain(PropertyList::kMaxDepth + 1)));
    // A chain far past the limit is refused too, without a crash.
    EXPECT_FALSE(PropertyList::parse(chain(20000)));
    EXPECT_TRUE(log.contains("nested deeper than 512 levels"));
}

TEST(PropertyList, SharedBinaryObjectsThatExplodeAreRefused) {
    using namespace testplist;
    // "Billion laughs": object k is an array holding object k - 1 twice, so 60 objects stand for
    // 2^60 values once expanded.
    std::vector<std::string> objects = {ascii("ha")};
    for (std::uint64_t k = 1; k <= 60; ++k) {
        objects.push_back(array({k - 1, k - 1}));
    }
    LogCapture log;
    // The top is object 60, which would expand to 2^60 strings, so the parse is refused.
    EXPECT_FALSE(PropertyList::parse(assemble(objects, 60)));
    EXPECT_TRUE(log.contains("once shared objects expand"));

    // Modest sharing is fine: 2^10 expanded strings.
    EXPECT_EQ(PropertyList::parse(assemble(objects, 10))->size(), 2u);
}

TEST(PropertyList, DictionaryKeysOfAFileInAnyOrderReadSorted) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // Keys written in descending order, with two uppercase keys, a CJK key and the empty key.
    for (const char* key : {"t", "s", "r", "q", "p", "o", "n", "m", "l", "k", "j",  "i",
                            "h", "g", "f", "e", "d", "c", "b", "a", "B", "A", "中", ""}) {
        xml += std::string("  <key>") + key + "</key><string>" + key + "</string>\n";
    }
    xml += "</dict>\n</plist>\n";
    const std::optional<Value> value = PropertyList::parse(xml);
    ASSERT_TRUE(value);
    // description() lists keys in sorted byte order: the empty key first, uppercase before
    // lowercase, and "中" last.
    EXPECT_EQ(value->description(),
              R"({: "", A: "A", B: "B", a: "a", b: "b", c: "c", d: "d", e: "e", f: "f", g: "g", h: "h", )"
              R"(i: "i", j: "j", k: "k", l: "l", m: "m", n: "n", o: "o", p: "p", q: "q", r: "r", s: "s", )"
              R"(t: "t", 中: "中"})");
    EXPECT_EQ((*value)["m"], Value("m"));
    // find gives a null pointer for a key that is not there.
    EXPECT_EQ(value->find("u"), nullptr);
}
