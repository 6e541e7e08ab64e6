// The reply keys of every record class, written out by hand: each key with the getter that reads
// it and its kind, checked by feeding a reply and reading the getters back.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "src/Core/Model/AdModel.h"
#include "src/Core/Model/AppAreaListModel.h"
#include "src/Core/Model/AppIndustryListModel.h"
#include "src/Core/Model/AppListModel.h"
#include "src/Core/Model/AppSearchListModel.h"
#include "src/Core/Model/CommentListModel.h"
#include "src/Core/Model/FAQqueryModel.h"
#include "src/Core/Model/HomeListModel.h"
#include "src/Core/Model/NewsCategoryModel.h"
#include "src/Core/Model/NewsCommonModel.h"
#include "src/Core/Model/NewsDetailModel.h"
#include "src/Core/Model/NewsListModel.h"

using namespace marlevo;
using platform::Value;

namespace {

// Decides both what the reply carries for a key and what the check expects back. Text and Array
// values must come back unchanged, a Number arrives as text and must come back parsed, and Items
// only have their count compared.
enum class Kind { Text, Number, Array, Items };

// One row of a record's key table. A Key<T> list passed to checkKeys must name every key the
// record writes, since the check compares the written key set for equality.
template <typename T>
struct Key {
    // The reply key exactly as the record both reads and writes it.
    const char* key;
    Kind kind;
    std::function<Value(const T&)> read;  // the getter's value as a Value (the item count for items)
};

// Absent text becomes an empty Value, which is what the empty-reply check expects from every text
// getter.
Value asValue(const std::optional<std::string>& text) {
    return text ? Value(*text) : Value();
}
Value asValue(double number) {
    return Value(number);
}
// Array getters already return a Value, which is passed through unchanged, so the check sees
// exactly what the record holds.
Value asValue(const Value& value) {
    return value;
}
// Item lists are reduced to their size as a 64-bit integer: two parsed dictionaries read as 2, an
// empty list as 0.
template <typename Item>
Value asValue(const std::vector<std::shared_ptr<Item>>& items) {
    return Value(static_cast<std::int64_t>(items.size()));
}

// Each macro expands to a brace-initialised Key. The generic lambda calls the named getter on
// whatever record type the table is for, so one macro serves every T and a misspelt getter fails
// to compile.
#define TEXT(getter, key)                                                            \
    {                                                                                \
        key, Kind::Text, [](const auto& record) { return asValue(record.getter()); } \
    }
#define NUMBER(getter, key)                                                            \
    {                                                                                  \
        key, Kind::Number, [](const auto& record) { return asValue(record.getter()); } \
    }
#define ARRAY(getter, key)                                                            \
    {                                                                                 \
        key, Kind::Array, [](const auto& record) { return asValue(record.getter()); } \
    }
#define ITEMS(getter, key)                                                            \
    {                                                                                 \
        key, Kind::Items, [](const auto& record) { return asValue(record.getter()); } \
    }

// A reply value per kind: a text of its own for each text key, "7.5 units" for numbers (which
// read 7.5), two texts for arrays, two dictionaries for the items.
Value replyValue(const char* key, Kind kind) {
    switch (kind) {
        case Kind::Text:
            // Each text key gets a text built from its own name, so a getter or written entry that
            // reads the wrong key shows up as a mismatch. For "ID" the reply holds "ID" followed
            // by the fixed suffix.
            return Value(std::string(key) + " 的值");
        case Kind::Number:
            // Every number key gets the same text with a trailing unit, so a passing check also
            // shows the record takes the number out of text.
            return Value("7.5 units");
        case Kind::Array:
            return Value::array({"物流", "金融"});
        case Kind::Items:
            // Items leave the switch and use the final return, which also gives the function a
            // value on every path.
            break;
    }
    // Two dictionaries with distinct IDs, so a parsed list of items must hold two entries.
    return Value::array({Value::dictionary({{"ID", "1"}}), Value::dictionary({{"ID", "2"}})});
}

// Feeds one reply holding every listed key plus an unknown one, parses it with
// modelObjectWithDictionary and writes it back with dictionaryRepresentation. It then checks
// getters and written values per kind, and repeats the reads on a record parsed from an empty
// dictionary.
template <typename T>
void checkKeys(const std::vector<Key<T>>& keys) {
    // An unknown key the record must drop: were it written back, the key-set comparison below
    // would fail.
    Value reply = Value::dictionary({{"NOT_A_KEY", "ignored"}});
    // A key listed twice would overwrite its reply entry and collapse here to one name, so
    // duplicates in a table are not caught.
    std::set<std::string> names;
    for (const Key<T>& key : keys) {
        reply.set(key.key, replyValue(key.key, key.kind));
        names.insert(key.key);
    }
    const auto record = T::modelObjectWithDictionary(reply);
    const Value written = record->dictionaryRepresentation();
    std::set<std::string> writtenNames;
    // The written form is taken to be a dictionary; its keys are gathered to compare against the
    // listed ones.
    for (const auto& [name, value] : *written.asDictionary()) {
        writtenNames.insert(name);
    }
    // Equal sets mean every listed key is written back and nothing else is. So a key missing from
    // the table fails here, as does a key the record leaves out of its written form.
    EXPECT_EQ(writtenNames, names);
    for (const Key<T>& key : keys) {
        // Names the key in any failure reported within this iteration.
        SCOPED_TRACE(key.key);
        switch (key.kind) {
            case Kind::Text:
                EXPECT_EQ(key.read(*record), Value(std::string(key.key) + " 的值"));
                EXPECT_EQ(written[key.key], Value(std::string(key.key) + " 的值"));
                break;
            case Kind::Number:
                // The written form holds the parsed number, not the reply's text with its unit.
                EXPECT_EQ(key.read(*record), Value(7.5));
                EXPECT_EQ(written[key.key], Value(7.5));
                break;
            case Kind::Array:
                EXPECT_EQ(key.read(*record), Value::array({"物流", "金融"}));
                EXPECT_EQ(written[key.key], Value::array({"物流", "金融"}));
                break;
            case Kind::Items:
                // Value(2) matches the 64-bit count asValue makes from the two fed dictionaries.
                EXPECT_EQ(key.read(*record), Value(2));
                // An ASSERT failure returns from checkKeys, skipping the remaining keys and the
                // empty-reply checks for this record.
                ASSERT_TRUE(written[key.key].isArray());
                // Only the item count is compared; the written items' contents are not.
                EXPECT_EQ(written[key.key].size(), 2u);
                break;
        }
    }

    // Nothing in the reply: texts absent, numbers 0, arrays and items written as empty arrays.
    const auto empty = T::modelObjectWithDictionary(Value::dictionary());
    const Value emptyWritten = empty->dictionaryRepresentation();
    for (const Key<T>& key : keys) {
        SCOPED_TRACE(std::string(key.key) + " of an empty reply");
        switch (key.kind) {
            case Kind::Text:
                EXPECT_EQ(key.read(*empty), Value());
                // Absent text is left out of the written form entirely, unlike the other kinds.
                EXPECT_EQ(emptyWritten.find(key.key), nullptr);
                break;
            case Kind::Number:
                // A number missing from the reply reads and writes as 0.
                EXPECT_EQ(key.read(*empty), Value(0.0));
                EXPECT_EQ(emptyWritten[key.key], Value(0.0));
                break;
            case Kind::Array:
                // The getter holds an empty Value, yet the written form still carries an empty
                // array for the key.
                EXPECT_EQ(key.read(*empty), Value());
                EXPECT_EQ(emptyWritten[key.key], Value::array());
                break;
            case Kind::Items:
                // An empty reply parses to no items, written as an empty array.
                EXPECT_EQ(key.read(*empty), Value(0));
                EXPECT_EQ(emptyWritten[key.key], Value::array());
                break;
        }
    }
}

// Here HAS_COMMENTS is a number, while NewsDetailModel reads the same key as text.
TEST(ReplyKeys, HomeListDATAS) {
    checkKeys<HomeListDATAS>({
        TEXT(fOCUS, "FOCUS"),
        TEXT(sUPPORTSTATUS, "SUPPORT_STATUS"),
        NUMBER(hASCOMMENTS, "HAS_COMMENTS"),
        TEXT(tIME, "TIME"),
        TEXT(iMAGEURL, "IMAGE_URL"),
        TEXT(tITLE, "TITLE"),
        TEXT(fAVORITESTATUS, "FAVORITE_STATUS"),
        TEXT(sUBTITLE, "SUB_TITLE"),
        TEXT(tYPE, "TYPE"),
        TEXT(iDProperty, "ID"),
        TEXT(cREATETIME, "CREATE_TIME"),
        TEXT(sOURCE, "SOURCE"),
        TEXT(oWNER, "OWNER"),
    });
}

TEST(ReplyKeys, NewsCategoryDATAS) {
    checkKeys<NewsCategoryDATAS>({
        TEXT(fOCUS, "FOCUS"),
        TEXT(iDProperty, "ID"),
        TEXT(nAME, "NAME"),
    });
}

TEST(ReplyKeys, AdDATAS) {
    checkKeys<AdDATAS>({
        TEXT(aCTION, "ACTION"),
        TEXT(tITLE, "TITLE"),
        TEXT(aCTIONTYPE, "ACTION_TYPE"),
        TEXT(sRC, "SRC"),
        TEXT(oBJID, "OBJ_ID"),
    });
}

TEST(ReplyKeys, NewsCommonDATAS) {
    checkKeys<NewsCommonDATAS>({
        TEXT(cREATETIME, "CREATE_TIME"),
        TEXT(oBJID, "OBJ_ID"),
        TEXT(uSERNAME, "USER_NAME"),
        NUMBER(sUPPORTCOUNT, "SUPPORT_COUNT"),
        TEXT(cONTENT, "CONTENT"),
    });
}

// TRADES is the only array key in these tables.
TEST(ReplyKeys, AppListDATAS) {
    checkKeys<AppListDATAS>({
        TEXT(dESC, "DESC"),
        ARRAY(tRADES, "TRADES"),
        TEXT(aPPNO, "APP_NO"),
        TEXT(sIZE, "SIZE"),
        TEXT(fILENAME, "FILE_NAME"),
        TEXT(lOGO, "LOGO"),
        TEXT(iDProperty, "ID"),
        TEXT(cOMMENTCOUNT, "COMMENT_COUNT"),
        TEXT(vERSION, "VERSION"),
        TEXT(uRL, "URL"),
        TEXT(sCORE, "SCORE"),
        TEXT(aPPNAME, "APP_NAME"),
        TEXT(dOWNLOADCOUNT, "DOWNLOAD_COUNT"),
        TEXT(uRLTYPE, "URL_TYPE"),
        TEXT(tIME, "TIME"),
    });
}

TEST(ReplyKeys, CommentListDATAS) {
    checkKeys<CommentListDATAS>({
        TEXT(cREATETIME, "CREATE_TIME"),
        TEXT(oBJID, "OBJ_ID"),
        TEXT(cONTENT, "CONTENT"),
        TEXT(uSERNAME, "USER_NAME"),
        TEXT(sCORE, "SCORE"),
    });
}

TEST(ReplyKeys, AppAreaListDATAS) {
    checkKeys<AppAreaListDATAS>({
        TEXT(cOUNT, "COUNT"),
        TEXT(iDProperty, "ID"),
        TEXT(nAME, "NAME"),
    });
}

// COUNT is a number here but text in AppAreaListDATAS and NewsDetailModel.
TEST(ReplyKeys, AppIndustryListDATAS) {
    checkKeys<AppIndustryListDATAS>({
        NUMBER(cOUNT, "COUNT"),
        TEXT(iDProperty, "ID"),
        TEXT(nAME, "NAME"),
    });
}

TEST(ReplyKeys, FAQqueryDATAS) {
    checkKeys<FAQqueryDATAS>({
        TEXT(iDProperty, "ID"),
        TEXT(tYPE, "TYPE"),
        TEXT(tIME, "TIME"),
        TEXT(cONTENT, "CONTENT"),
        TEXT(sIGNATURE, "SIGNATURE"),
        TEXT(mODEL, "MODEL"),
    });
}

TEST(ReplyKeys, NewsListDATAS) {
    checkKeys<NewsListDATAS>({
        TEXT(fOCUS, "FOCUS"),
        TEXT(iMAGEURL, "IMAGE_URL"),
        TEXT(tITLE, "TITLE"),
        TEXT(tYPE, "TYPE"),
        TEXT(sUBTITLE, "SUB_TITLE"),
        TEXT(iDProperty, "ID"),
        TEXT(cREATETIME, "CREATE_TIME"),
    });
}

TEST(ReplyKeys, AdModel) {
    // ITEMS only counts the list, so this compile-time check is what ties the model's item list to
    // the record class whose keys are tested on their own above.
    static_assert(std::is_same_v<AdModel::ItemList::value_type::element_type, AdDATAS>);
    checkKeys<AdModel>({
        TEXT(sTATE, "STATE"),
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
    });
}

TEST(ReplyKeys, NewsCategoryModel) {
    static_assert(std::is_same_v<NewsCategoryModel::ItemList::value_type::element_type, NewsCategoryDATAS>);
    checkKeys<NewsCategoryModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

TEST(ReplyKeys, HomeListModel) {
    static_assert(std::is_same_v<HomeListModel::ItemList::value_type::element_type, HomeListDATAS>);
    checkKeys<HomeListModel>({
        TEXT(mSG, "MSG"),
        TEXT(sTATE, "STATE"),
        ITEMS(dATAS, "DATAS"),
        TEXT(tOTALCOUNT, "TOTAL_COUNT"),
        TEXT(aDAPTER, "ADAPTER"),
    });
}

TEST(ReplyKeys, NewsCommonModel) {
    static_assert(std::is_same_v<NewsCommonModel::ItemList::value_type::element_type, NewsCommonDATAS>);
    checkKeys<NewsCommonModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

TEST(ReplyKeys, AppListModel) {
    static_assert(std::is_same_v<AppListModel::ItemList::value_type::element_type, AppListDATAS>);
    checkKeys<AppListModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

TEST(ReplyKeys, AppSearchListModel) {
    // The search list holds the same record class as the app list.
    static_assert(std::is_same_v<AppSearchListModel::ItemList::value_type::element_type, AppListDATAS>);
    checkKeys<AppSearchListModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

TEST(ReplyKeys, AppAreaListModel) {
    static_assert(std::is_same_v<AppAreaListModel::ItemList::value_type::element_type, AppAreaListDATAS>);
    checkKeys<AppAreaListModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

TEST(ReplyKeys, AppIndustryListModel) {
    static_assert(
        std::is_same_v<AppIndustryListModel::ItemList::value_type::element_type, AppIndustryListDATAS>);
    checkKeys<AppIndustryListModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

TEST(ReplyKeys, CommentListModel) {
    static_assert(std::is_same_v<CommentListModel::ItemList::value_type::element_type, CommentListDATAS>);
    checkKeys<CommentListModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

TEST(ReplyKeys, FAQqueryModel) {
    static_assert(std::is_same_v<FAQqueryModel::ItemList::value_type::element_type, FAQqueryDATAS>);
    checkKeys<FAQqueryModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

// TOTAL_COUNT is a number here but text in HomeListModel.
TEST(ReplyKeys, NewsListModel) {
    static_assert(std::is_same_v<NewsListModel::ItemList::value_type::element_type, NewsListDATAS>);
    checkKeys<NewsListModel>({
        TEXT(mSG, "MSG"),
        ITEMS(dATAS, "DATAS"),
        NUMBER(tOTALCOUNT, "TOTAL_COUNT"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(sTATE, "STATE"),
    });
}

// A detail record with no item list: every key, including COUNT and HAS_COMMENTS, is plain text.
TEST(ReplyKeys, NewsDetailModel) {
    checkKeys<NewsDetailModel>({
        TEXT(sOURCE, "SOURCE"),
        TEXT(cATALOGUE, "CATALOGUE"),
        TEXT(oVERVIEW, "OVERVIEW"),
        TEXT(tITLE, "TITLE"),
        TEXT(cONTENT, "CONTENT"),
        TEXT(fAVORITESTATUS, "FAVORITE_STATUS"),
        TEXT(hASCOMMENTS, "HAS_COMMENTS"),
        TEXT(sUPPORTSTATUS, "SUPPORT_STATUS"),
        TEXT(cREATETIME, "CREATE_TIME"),
        TEXT(sTATE, "STATE"),
        TEXT(aUTHOR, "AUTHOR"),
        TEXT(aDAPTER, "ADAPTER"),
        TEXT(cOUNT, "COUNT"),
        TEXT(mSG, "MSG"),
        TEXT(iMAGEURL, "IMAGE_URL"),
    });
}

}  // namespace
