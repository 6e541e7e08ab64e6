/*
 * Tests KeyedArchive::archive and KeyedArchive::unarchive, which turn a Value tree into a
 * keyed-archive property list and back. Such a list is a top dictionary with $archiver, $version,
 * $top and a flat $objects table, in which objects point to other entries by CF$UID references and
 * to class entries that name their class. Helpers in the anonymous namespace build these tables by
 * hand, and bothFormats writes each one both as a binary property list with real UIDs and as XML
 * with {"CF$UID": n} dictionaries, so each decoding test runs on both. The tests cover round trips
 * of every Value kind, the layout and sharing in written archives, decoding of mutable and
 * unrecognised classes, and refusal of broken, cyclic, too deep or exponentially expanding tables.
 */
#include "platform/foundation/KeyedArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListDetail.h"

using platform::Date;
using platform::KeyedArchive;
using platform::LogCapture;
using platform::PropertyList;
using platform::Value;

namespace {

// The XML spelling of a reference to entry n of $objects, which the binary form from bothFormats
// writes as a real UID.
Value uid(std::int64_t n) {
    return Value::dictionary({{"CF$UID", n}});
}

// A class entry, with the hierarchy listed most-derived class first in every call here.
Value classEntry(const std::string& name, std::vector<std::string> hierarchy) {
    Value::Array classes(hierarchy.begin(), hierarchy.end());
    return Value::dictionary({{"$classname", name}, {"$classes", Value(std::move(classes))}});
}

// An archive's top dictionary around the given objects.
Value archiveOf(Value::Array objects, Value root = uid(1)) {
    // The root sits under the "root" key of $top. The refusal tests replace or erase these four
    // entries to build damaged archives.
    return Value::dictionary({
        {"$archiver", "NSKeyedArchiver"},
        {"$version", 100000},
        {"$top", Value::dictionary({{"root", std::move(root)}})},
        {"$objects", Value(std::move(objects))},
    });
}

// The same archive as a binary property list with real UIDs and as XML with {"CF$UID": n}.
std::vector<std::string> bothFormats(const Value& top) {
    // If binary serialization fails, error receives the reason, and the EXPECT below prints it.
    std::string error;
    const std::optional<std::string> binary =
        platform::plistdetail::serialize(top, PropertyList::Format::Binary, true, error);
    const std::optional<std::string> xml = PropertyList::serialize(top, PropertyList::Format::Xml);
    EXPECT_TRUE(binary) << error;
    EXPECT_TRUE(xml);
    // A failed serialization shows as an EXPECT failure here and passes on as an empty string.
    return {binary.value_or(""), xml.value_or("")};
}

// One dictionary with every Value kind and its edges. It holds the int64 extremes, a whole-number
// real that must stay real, and the text "$null", which must not turn into the null marker. It
// also has an empty key, non-ASCII text, bytes including 0xFF, a fractional and a negative date,
// null, empty containers, and two records that repeat the same keys, so shared strings are
// exercised.
Value everyKind() {
    return Value::dictionary({
        {"integer", 42},
        {"negative", -7},
        {"large", std::numeric_limits<std::int64_t>::max()},
        {"min", std::numeric_limits<std::int64_t>::min()},
        {"real", 2.5},
        {"wholeReal", 1.0},
        {"yes", true},
        {"no", false},
        {"numericText", "1"},
        {"emptyText", ""},
        {"", "an empty key"},
        {"nullText", "$null"},
        {"chinese", "首页 资讯"},
        {"data", Value(Value::Bytes{0, 1, 2, 0xFF})},
        {"date", Value(Date{1700000000.5})},
        {"oldDate", Value(Date{-1.25})},
        {"nothing", Value()},
        {"emptyArray", Value::array()},
        {"emptyDictionary", Value::dictionary()},
        {"list", Value::array({1, "1", 1.0, true, Value(), Value::array({Value::dictionary({{"k", "v"}})})})},
        {"records",
         Value::array({Value::dictionary({{"LOGIN_ACCOUNT", "13800138000"}, {"LOGIN_PASSWORD", "x"}}),
                       Value::dictionary({{"LOGIN_ACCOUNT", "13900139000"}, {"LOGIN_PASSWORD", "x"}})})},
    });
}

// Counts the $objects entries equal to value, to show that equal strings and class entries are
// stored once.
std::size_t countOf(const Value::Array& objects, const Value& value) {
    return static_cast<std::size_t>(std::count(objects.begin(), objects.end(), value));
}

}  // namespace

TEST(KeyedArchive, EveryKindRoundTrips) {
    const Value value = everyKind();
    const std::string bytes = KeyedArchive::archive(value);
    // archive returns an empty string when it refuses a value, as the depth test below shows, so
    // non-empty bytes mean success.
    ASSERT_FALSE(bytes.empty());
    const std::optional<Value> back = KeyedArchive::unarchive(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, value) << back->description();
    // Equality alone is backed by kind checks: 1.0 stays real, "1" stays text, "$null" stays text
    // and is not null, and dates and bytes keep their kinds.
    EXPECT_TRUE((*back)["integer"].isInteger());
    EXPECT_TRUE((*back)["wholeReal"].isReal());
    EXPECT_TRUE((*back)["yes"].isBool());
    EXPECT_TRUE((*back)["numericText"].isString());
    EXPECT_TRUE((*back)["nullText"].isString());
    EXPECT_TRUE((*back)["nothing"].isNull());
    EXPECT_TRUE((*back)["date"].isDate());
    EXPECT_TRUE((*back)["data"].isData());
}

// A value of each kind must survive on its own as the root, including null, empty bytes and an
// array of two nulls, and kind() must match as well as equality.
TEST(KeyedArchive, TopLevelValuesOfEveryKindRoundTrip) {
    const Value values[] = {Value(),
                            Value(1),
                            Value(-1),
                            Value(0.5),
                            Value(true),
                            Value("$null"),
                            Value(""),
                            Value("中"),
                            Value(Date{12.25}),
                            Value(Value::Bytes{}),
                            Value::array(),
                            Value::dictionary(),
                            Value::array({Value(), Value()})};
    for (const Value& value : values) {
        SCOPED_TRACE(value.description());
        const std::optional<Value> back = KeyedArchive::unarchive(KeyedArchive::archive(value));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, value);
        EXPECT_EQ(back->kind(), value.kind());
    }
}

TEST(KeyedArchive, LayoutFollowsThePlatformsArchiver) {
    const Value value = Value::dictionary({
        {"k", Value::array({Value::dictionary({{"LOGIN_ACCOUNT", "13800138000"}, {"LOGIN_PASSWORD", "x"}}),
                            Value::dictionary({{"LOGIN_ACCOUNT", "x"}, {"when", Value(Date{978307260})}})})},
    });
    const std::string bytes = KeyedArchive::archive(value);
    // The first eight bytes are the binary property list header, so archive writes the binary
    // format.
    ASSERT_EQ(bytes.substr(0, 8), "bplist00");

    const std::optional<Value> plist = PropertyList::parse(bytes);
    ASSERT_TRUE(plist);
    EXPECT_EQ((*plist)["$archiver"], Value("NSKeyedArchiver"));
    EXPECT_EQ((*plist)["$version"], Value(100000));
    EXPECT_EQ((*plist)["$top"], Value::dictionary({{"root", uid(1)}}));
    // The deref assumes $objects is an array, which the ASSERTs above and below guard only in
    // part.
    const Value::Array& objects = *(*plist)["$objects"].asArray();
    ASSERT_GE(objects.size(), 2u);
    // Entry 0 is the "$null" marker that reference 0 stands for.
    EXPECT_EQ(objects[0], Value("$null"));

    // Each class entry appears once, shared by every object of that class.
    const Value dictionaryClass = classEntry("NSDictionary", {"NSDictionary", "NSObject"});
    const Value arrayClass = classEntry("NSArray", {"NSArray", "NSObject"});
    const Value dateClass = classEntry("NSDate", {"NSDate", "NSObject"});
    EXPECT_EQ(countOf(objects, dictionaryClass), 1u);
    EXPECT_EQ(countOf(objects, arrayClass), 1u);
    EXPECT_EQ(countOf(objects, dateClass), 1u);
    // Equal strings are stored once: "x" is a value twice, "LOGIN_ACCOUNT" a key twice.
    EXPECT_EQ(countOf(objects, Value("x")), 1u);
    EXPECT_EQ(countOf(objects, Value("LOGIN_ACCOUNT")), 1u);

    // The root: an NSDictionary object whose keys and values are references.
    const Value& root = objects[1];
    // Following the root's $class reference must reach the single shared NSDictionary entry.
    const std::int64_t rootClass = *root["$class"]["CF$UID"].asInteger();
    EXPECT_EQ(objects[static_cast<std::size_t>(rootClass)], dictionaryClass);
    ASSERT_EQ(root["NS.keys"].size(), 1u);
    // NS.keys and NS.objects pair up by position: key 0 resolves to "k", and value 0 resolves to
    // the array object.
    const Value& key = objects[static_cast<std::size_t>(*root["NS.keys"].at(0)["CF$UID"].asInteger())];
    EXPECT_EQ(key, Value("k"));
    const Value& list = objects[static_cast<std::size_t>(*root["NS.objects"].at(0)["CF$UID"].asInteger())];
    EXPECT_EQ(objects[static_cast<std::size_t>(*list["$class"]["CF$UID"].asInteger())], arrayClass);
    EXPECT_EQ(list["NS.objects"].size(), 2u);

    // A date: {"NS.time": seconds since 2001, "$class": NSDate}.
    const auto date =
        std::find_if(objects.begin(), objects.end(), [](const Value& o) { return o.find("NS.time"); });
    ASSERT_NE(date, objects.end());
    // Date{978307260} is stored as NS.time 60.0, so the archived time is the Date value less
    // 978307200 seconds.
    EXPECT_EQ((*date)["NS.time"], Value(60.0));
}

// Reads a hand-written archive whose root is NSMutableDictionary entry 1. Its keys are entries 2
// to 7, and its values are entries 8 and 10 to 14. Entry 8 is an NSMutableArray of references 9, 0
// and 15, which decode to a dictionary, null (entry 0) and 2.5. Entry 10 is an NSMutableString,
// entry 12 an NSDate with NS.time 0.0, entry 13 NSMutableData, and entry 14 an object of a class
// with no built-in meaning.
TEST(KeyedArchive, ReadsAHandWrittenXmlArchive) {
    // Written the way XML archives spell references ({"CF$UID": n}), with the mutable class names.
    const std::string xml = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>$archiver</key><string>NSKeyedArchiver</string>
    <key>$version</key><integer>100000</integer>
    <key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
    <key>$objects</key>
    <array>
        <string>$null</string>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>21</integer></dict>
            <key>NS.keys</key>
            <array>
                <dict><key>CF$UID</key><integer>2</integer></dict>
                <dict><key>CF$UID</key><integer>3</integer></dict>
                <dict><key>CF$UID</key><integer>4</integer></dict>
                <dict><key>CF$UID</key><integer>5</integer></dict>
                <dict><key>CF$UID</key><integer>6</integer></dict>
                <dict><key>CF$UID</key><integer>7</integer></dict>
            </array>
            <key>NS.objects</key>
            <array>
                <dict><key>CF$UID</key><integer>8</integer></dict>
                <dict><key>CF$UID</key><integer>10</integer></dict>
                <dict><key>CF$UID</key><integer>11</integer></dict>
                <dict><key>CF$UID</key><integer>12</integer></dict>
                <dict><key>CF$UID</key><integer>13</integer></dict>
                <dict><key>CF$UID</key><integer>14</integer></dict>
            </array>
        </dict>
        <string>accounts</string>
        <string>title</string>
        <string>count</string>
        <string>when</string>
        <string>blob</string>
        <string>record</string>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>22</integer></dict>
            <key>NS.objects</key>
            <array>
                <dict><key>CF$UID</key><integer>9</integer></dict>
                <dict><key>CF$UID</key><integer>0</integer></dict>
                <dict><key>CF$UID</key><integer>15</integer></dict>
            </array>
        </dict>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>23</integer></dict>
            <key>NS.keys</key>
            <array>
                <dict><key>CF$UID</key><integer>16</integer></dict>
                <dict><key>CF$UID</key><integer>17</integer></dict>
            </array>
            <key>NS.objects</key>
            <array>
                <dict><key>CF$UID</key><integer>18</integer></dict>
                <dict><key>CF$UID</key><integer>19</integer></dict>
            </array>
        </dict>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>24</integer></dict>
            <key>NS.string</key><string>新闻</string>
        </dict>
        <integer>42</integer>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>25</integer></dict>
            <key>NS.time</key><real>0.0</real>
        </dict>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>26</integer></dict>
            <key>NS.data</key><data>AAEC</data>
        </dict>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>27</integer></dict>
            <key>name</key><dict><key>CF$UID</key><integer>20</integer></dict>
            <key>age</key><integer>30</integer>
        </dict>
        <real>2.5</real>
        <string>LOGIN_ACCOUNT</string>
        <string>LOGIN_PASSWORD</string>
        <string>13800138000</string>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>24</integer></dict>
            <key>NS.string</key><string>pw 密码</string>
        </dict>
        <string>张三</string>
        <dict>
            <key>$classname</key><string>NSMutableDictionary</string>
            <key>$classes</key><array><string>NSMutableDictionary</string><string>NSDictionary</string><string>NSObject</string></array>
        </dict>
        <dict>
            <key>$classname</key><string>NSMutableArray</string>
            <key>$classes</key><array><string>NSMutableArray</string><string>NSArray</string><string>NSObject</string></array>
        </dict>
        <dict>
            <key>$classname</key><string>NSDictionary</string>
            <key>$classes</key><array><string>NSDictionary</string><string>NSObject</string></array>
        </dict>
        <dict>
            <key>$classname</key><string>NSMutableString</string>
            <key>$classes</key><array><string>NSMutableString</string><string>NSString</string><string>NSObject</string></array>
        </dict>
        <dict>
            <key>$classname</key><string>NSDate</string>
            <key>$classes</key><array><string>NSDate</string><string>NSObject</string></array>
        </dict>
        <dict>
            <key>$classname</key><string>NSMutableData</string>
            <key>$classes</key><array><string>NSMutableData</string><string>NSData</string><string>NSObject</string></array>
        </dict>
        <dict>
            <key>$classname</key><string>FeasRecord</string>
            <key>$classes</key><array><string>FeasRecord</string><string>NSObject</string></array>
        </dict>
    </array>
</dict>
</plist>
)XML";
    const std::optional<Value> value = KeyedArchive::unarchive(xml);
    ASSERT_TRUE(value);
    // NS.time 0.0 decodes to Date{978307200}, the same offset seen in the layout test, and the
    // base64 AAEC decodes to the bytes 0, 1, 2. The unrecognised object keeps its fields: its
    // "name" reference resolves to entry 20, and its inline "age" stays 30.
    const Value expected = Value::dictionary({
        {"accounts",
         Value::array({Value::dictionary({{"LOGIN_ACCOUNT", "13800138000"}, {"LOGIN_PASSWORD", "pw 密码"}}),
                       Value(), 2.5})},
        {"title", "新闻"},
        {"count", 42},
        {"when", Value(Date{978307200})},
        {"blob", Value(Value::Bytes{0, 1, 2})},
        // An object of a class the decoder does not know: its fields, "$class" left out.
        {"record", Value::dictionary({{"name", "张三"}, {"age", 30}})},
    });
    EXPECT_EQ(*value, expected) << value->description();

    // The same archive as a binary property list with real UIDs decodes the same.
    const std::optional<Value> plist = PropertyList::parse(xml);
    ASSERT_TRUE(plist);
    std::string error;
    const std::optional<std::string> binary =
        platform::plistdetail::serialize(*plist, PropertyList::Format::Binary, true, error);
    ASSERT_TRUE(binary);
    EXPECT_EQ(KeyedArchive::unarchive(*binary), expected);
}

// An NSSet decodes as an array of its members, NS.bytes is taken as a data payload, and an object
// of class NSNull decodes as null. A Date stored directly in $objects passes through as it is.
// References 3, 5 and 6 give Bytes{9}, null and Date{0}, in that order.
TEST(KeyedArchive, AcceptsNsBytesSetsAndNsNull) {
    const Value top = archiveOf({
        "$null",
        Value::dictionary({{"$class", uid(2)}, {"NS.objects", Value::array({uid(3), uid(5), uid(6)})}}),
        classEntry("NSSet", {"NSSet", "NSObject"}),
        Value::dictionary({{"$class", uid(4)}, {"NS.bytes", Value(Value::Bytes{9})}}),
        classEntry("NSData", {"NSData", "NSObject"}),
        Value::dictionary({{"$class", uid(7)}}),
        Value(Date{0}),
        classEntry("NSNull", {"NSNull", "NSObject"}),
    });
    for (const std::string& bytes : bothFormats(top)) {
        EXPECT_EQ(KeyedArchive::unarchive(bytes),
                  Value::array({Value(Value::Bytes{9}), Value(), Value(Date{0})}));
    }
}

// 70000 distinct strings push the object count past 65536, so references no longer fit in two
// bytes and the wider form must round trip.
TEST(KeyedArchive, ManyObjectsUseWideUids) {
    // More than 65536 objects: UIDs and references of three bytes.
    Value::Array items;
    for (int i = 0; i < 70000; ++i) {
        items.push_back(Value(std::to_string(i)));
    }
    const Value value(std::move(items));
    EXPECT_EQ(KeyedArchive::unarchive(KeyedArchive::archive(value)), value);
}

TEST(KeyedArchive, TooDeepAValueIsNotArchived) {
    Value deep = Value(1);
    // deep ends with PropertyList::kMaxDepth arrays around an integer.
    for (int i = 0; i < PropertyList::kMaxDepth; ++i) {
        deep = Value::array({deep});
    }
    // At exactly the limit, the value still round trips.
    EXPECT_EQ(KeyedArchive::unarchive(KeyedArchive::archive(deep)), deep);

    // LogCapture collects log lines while it is in scope.
    LogCapture log;
    // One extra dictionary level exceeds the limit, so archive returns "" and logs the reason.
    EXPECT_EQ(KeyedArchive::archive(Value::dictionary({{"x", deep}})), "");
    EXPECT_TRUE(log.contains("nesting deeper than 512 levels"));
    // A text that is not valid UTF-8 also makes archive return "".
    EXPECT_EQ(KeyedArchive::archive(Value(std::string("\xFF"))), "");
}

// Each case is a hand-built top dictionary. In both formats, unarchive must return nothing and log
// exactly one line containing "keyed archive refused". The cases are a wrong top shape, missing or
// mistyped parts, references out of range, cycles through elements, keys and fields, excess depth,
// exponential expansion, and objects whose contents do not fit their class.
TEST(KeyedArchive, DamagedAndHostileArchivesAreRefused) {
    const Value arrayClass = classEntry("NSArray", {"NSArray", "NSObject"});
    const Value dictionaryClass = classEntry("NSDictionary", {"NSDictionary", "NSObject"});
    // An array object whose NS.objects references refs and whose $class references entry cls.
    const auto arrayObject = [](std::vector<std::int64_t> refs, std::int64_t cls) {
        Value::Array items;
        for (std::int64_t ref : refs) {
            items.push_back(uid(ref));
        }
        return Value::dictionary({{"$class", uid(cls)}, {"NS.objects", Value(std::move(items))}});
    };

    // 600 nested arrays: object k holds object k + 1.
    Value::Array deep = {"$null"};
    for (std::int64_t k = 1; k <= 600; ++k) {
        deep.push_back(arrayObject({k + 1}, 602));
    }
    deep.push_back("bottom");
    deep.push_back(arrayClass);

    // "Billion laughs": object k holds object k + 1 twice; 60 of them stand for 2^60 values.
    Value::Array laughs = {"$null"};
    // Entries 1 to 60 each hold the next one twice, entry 61 is "ha" and entry 62 is the class.
    // Since shared objects decode as a tree, this would expand into 2^60 copies, so unarchive must
    // refuse it.
    for (std::int64_t k = 1; k <= 60; ++k) {
        laughs.push_back(arrayObject({k + 1, k + 1}, 62));
    }
    laughs.push_back("ha");
    laughs.push_back(arrayClass);

    struct Case {
        const char* name;
        Value top;
    };
    // Two cases as worked examples: in "long cycle", entry 1 holds 3 and entry 3 holds 1. In
    // "$class out of range", reference 7 points past the two entries.
    const Case cases[] = {
        {"top is an array", Value::array({1})},
        {"top is a string", Value("NSKeyedArchiver")},
        {"other archiver",
         [&] {
             // Starts from a valid archive whose root is an empty NSArray, then changes one entry.
             Value top = archiveOf({"$null", arrayObject({}, 2), arrayClass});
             top.set("$archiver", "NSArchiver");
             return top;
         }()},
        {"archiver not a string",
         [&] {
             Value top = archiveOf({"$null", arrayObject({}, 2), arrayClass});
             top.set("$archiver", 1);
             return top;
         }()},
        {"no $top",
         [&] {
             Value top = archiveOf({"$null", arrayObject({}, 2), arrayClass});
             top.erase("$top");
             return top;
         }()},
        {"no $objects",
         [&] {
             Value top = archiveOf({"$null", arrayObject({}, 2), arrayClass});
             top.erase("$objects");
             return top;
         }()},
        {"$objects not an array",
         [&] {
             // An empty table, whose $objects is then replaced by a dictionary.
             Value top = archiveOf({});
             top.set("$objects", Value::dictionary({{"a", 1}}));
             return top;
         }()},
        {"empty $objects", archiveOf({}, uid(0))},
        {"$top without root",
         [&] {
             Value top = archiveOf({"$null", arrayObject({}, 2), arrayClass});
             // $top is kept but has no "root" key.
             top.set("$top", Value::dictionary({{"other", uid(1)}}));
             return top;
         }()},
        {"root not a UID", archiveOf({"$null", arrayObject({}, 2), arrayClass}, Value(1))},
        {"root out of range", archiveOf({"$null", arrayObject({}, 2), arrayClass}, uid(3))},
        {"element out of range", archiveOf({"$null", arrayObject({99}, 2), arrayClass})},
        {"element not a UID",
         archiveOf({"$null", Value::dictionary({{"$class", uid(2)}, {"NS.objects", Value::array({1})}}),
                    arrayClass})},
        {"self cycle", archiveOf({"$null", arrayObject({1}, 2), arrayClass})},
        {"long cycle", archiveOf({"$null", arrayObject({3}, 2), arrayClass, arrayObject({1}, 2)})},
        {"cycle through a key", archiveOf({"$null",
                                           Value::dictionary({{"$class", uid(2)},
                                                              {"NS.keys", Value::array({uid(3)})},
                                                              {"NS.objects", Value::array({uid(0)})}}),
                                           dictionaryClass, arrayObject({1}, 4), arrayClass})},
        {"cycle through a field",
         archiveOf({"$null", Value::dictionary({{"$class", uid(2)}, {"next", uid(1)}}),
                    classEntry("Node", {"Node", "NSObject"})})},
        {"deep nesting", archiveOf(deep)},
        {"laughs", archiveOf(laughs)},
        {"NS.objects not an array",
         archiveOf({"$null", Value::dictionary({{"$class", uid(2)}, {"NS.objects", uid(0)}}), arrayClass})},
        {"no NS.objects", archiveOf({"$null", Value::dictionary({{"$class", uid(2)}}), arrayClass})},
        {"keys and values differ in number",
         archiveOf(
             {"$null",
              Value::dictionary(
                  {{"$class", uid(2)}, {"NS.keys", Value::array({uid(3)})}, {"NS.objects", Value::array()}}),
              dictionaryClass, "k"})},
        {"key not a string", archiveOf({"$null",
                                        Value::dictionary({{"$class", uid(2)},
                                                           {"NS.keys", Value::array({uid(3)})},
                                                           {"NS.objects", Value::array({uid(3)})}}),
                                        dictionaryClass, 5})},
        {"null key", archiveOf({"$null",
                                Value::dictionary({{"$class", uid(2)},
                                                   {"NS.keys", Value::array({uid(0)})},
                                                   {"NS.objects", Value::array({uid(0)})}}),
                                dictionaryClass})},
        {"no $class", archiveOf({"$null", Value::dictionary({{"NS.objects", Value::array()}})})},
        {"$class not a UID",
         archiveOf(
             {"$null", Value::dictionary({{"$class", 2}, {"NS.objects", Value::array()}}), arrayClass})},
        {"$class out of range", archiveOf({"$null", arrayObject({}, 7)})},
        {"$class is a string", archiveOf({"$null", arrayObject({}, 2), "NSArray"})},
        {"class entry without a name",
         archiveOf(
             {"$null", arrayObject({}, 2), Value::dictionary({{"$classes", Value::array({"NSArray"})}})})},
        {"$class is $null", archiveOf({"$null", arrayObject({}, 0)})},
        {"string object without NS.string",
         archiveOf({"$null", Value::dictionary({{"$class", uid(2)}, {"NS.string", 5}}),
                    classEntry("NSMutableString", {"NSMutableString", "NSString", "NSObject"})})},
        {"data object without data",
         archiveOf({"$null", Value::dictionary({{"$class", uid(2)}, {"NS.data", "text"}}),
                    classEntry("NSData", {"NSData", "NSObject"})})},
        {"date object with text time",
         archiveOf({"$null", Value::dictionary({{"$class", uid(2)}, {"NS.time", "now"}}),
                    classEntry("NSDate", {"NSDate", "NSObject"})})},
        {"date object out of range",
         archiveOf({"$null", Value::dictionary({{"$class", uid(2)}, {"NS.time", 1e300}}),
                    classEntry("NSDate", {"NSDate", "NSObject"})})},
        {"bare array object", archiveOf({"$null", Value::array({uid(0)})})},
        {"bare reference object", archiveOf({"$null", uid(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& bytes : bothFormats(c.top)) {
            // A new LogCapture for each input, so lines() counts only this call's output.
            LogCapture log;
            EXPECT_FALSE(KeyedArchive::unarchive(bytes));
            EXPECT_EQ(log.lines().size(), 1u);
            EXPECT_TRUE(log.contains("keyed archive refused"));
        }
    }
}

// Bytes that are no keyed archive: empty or plain text, a bare header, malformed XML, a binary
// array, a dictionary with only $archiver, and prefixes of a valid archive. Each must be refused
// with one log line.
TEST(KeyedArchive, BytesThatAreNoArchiveAreRefused) {
    const std::string valid = KeyedArchive::archive(everyKind());
    std::vector<std::string> cases = {
        "",
        "garbage",
        "bplist00",
        "<plist><dict><key>a</key></dict>",
        *PropertyList::serialize(Value::array({1, 2}), PropertyList::Format::Binary),
        *PropertyList::serialize(Value::dictionary({{"$archiver", "NSKeyedArchiver"}})),
    };
    // Lengths run 0, 7, 14 and so on, below the full size, so every prefix here is truncated.
    for (std::size_t length = 0; length < valid.size(); length += 7) {
        cases.push_back(valid.substr(0, length));
    }
    for (const std::string& bytes : cases) {
        LogCapture log;
        EXPECT_FALSE(KeyedArchive::unarchive(bytes)) << bytes.size();
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // Bytes flipped anywhere: no crash, whatever the outcome.
    for (std::size_t i = 0; i < valid.size(); ++i) {
        std::string damaged = valid;
        // XOR with 0x21 flips bits 0 and 5 of the byte.
        damaged[i] = static_cast<char>(damaged[i] ^ 0x21);
        (void)KeyedArchive::unarchive(damaged);
    }
}

// Entry 3 is referenced twice from the root, so it decodes into two equal copies. A small amount
// of sharing stays within the budget that refuses the "laughs" case.
TEST(KeyedArchive, SharedObjectsWithinTheBudgetExpand) {
    // An object used twice decodes twice, as a tree.
    const Value top = archiveOf({
        "$null",
        Value::dictionary({{"$class", uid(2)}, {"NS.objects", Value::array({uid(3), uid(3)})}}),
        classEntry("NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"}),
        Value::dictionary({{"$class", uid(2)}, {"NS.objects", Value::array({uid(4)})}}),
        "shared",
    });
    for (const std::string& bytes : bothFormats(top)) {
        EXPECT_EQ(KeyedArchive::unarchive(bytes),
                  Value::array({Value::array({"shared"}), Value::array({"shared"})}));
    }
}
