/*
 * Runs every record and envelope class of the model against the table of fields each one declares
 * in kFields: reading a reply dictionary, writing it back with dictionaryRepresentation,
 * archiving, copying, and the rules that turn one kind of value into another. The typed suite
 * builds its replies from kFields, so a field added to a class is covered without changing the
 * test. fullReply gives the input and expectedRepresentation the dictionary it must come back as.
 * The later tests also build records from JsonDocument elements and require them to match the
 * records of the decoded Value, for reply texts with repeated keys, wrong kinds and roots that are
 * not objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Json.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/KeyedArchive.h"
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

// A reply holding every key of the record: texts as "<KEY> text", numbers as the numeric text
// "12.5kg", arrays as a list of texts, "DATAS" as two items of the envelope's item class.
template <typename T>
Value fullReply() {
    Value reply = Value::dictionary();
    // Each text field gets its own key as its value, so two fields mixed up in reading or writing
    // show as a mismatch. Numbers get a text with a unit, so the conversion of text to number is
    // checked as well.
    for (const RecordField& field : T::kFields) {
        const std::string key(field.key);
        switch (field.kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
                reply.set(key, key + " text");
                break;
            case FieldKind::Number:
                reply.set(key, "12.5kg");
                break;
            case FieldKind::Array:
                // Array fields are kept as given, so any two texts will do.
                reply.set(key, Value::array({"物流", "金融"}));
                break;
            // Two items, so the item count checked in ReadsEveryReplyKeyAndWritesItBack shows that
            // both are kept, not just the first.
            case FieldKind::Items:
                reply.set(key,
                          Value::array({Value::dictionary({{"ID", "1"}}), Value::dictionary({{"ID", "2"}})}));
                break;
        }
    }
    return reply;
}

// Empty fixture for the typed suite. Each TYPED_TEST runs once for each class in RecordClasses:
// the ...DATAS classes first, then the ...Model classes.
template <typename T>
class EveryRecord : public ::testing::Test {};

using RecordClasses =
    ::testing::Types<HomeListDATAS, NewsCategoryDATAS, AdDATAS, NewsCommonDATAS, AppListDATAS,
                     CommentListDATAS, AppAreaListDATAS, AppIndustryListDATAS, FAQqueryDATAS, NewsListDATAS,
                     AdModel, NewsCategoryModel, HomeListModel, NewsCommonModel, AppListModel,
                     AppSearchListModel, AppAreaListModel, AppIndustryListModel, CommentListModel,
                     FAQqueryModel, NewsListModel, NewsDetailModel>;
TYPED_TEST_SUITE(EveryRecord, RecordClasses);

// The dictionary a record gives back for fullReply(): texts as they came, numbers as reals,
// items as their own dictionaries.
template <typename T>
Value expectedRepresentation() {
    // Starts from fullReply, so text and array fields are expected back unchanged. Only number and
    // item fields are rewritten below.
    Value expected = fullReply<T>();
    for (const RecordField& field : T::kFields) {
        const std::string key(field.key);
        if (field.kind == FieldKind::Number) {
            // The text "12.5kg" is expected back as the real 12.5, because a number key reads the
            // numeric start of a text (see the "12abc" case in RecordValues).
            expected.set(key, 12.5);
        }
        // The check is compiled out for a class that declares no ItemList, so such a class is
        // expected to write its reply value back as it came.
        if constexpr (requires { typename T::ItemList; }) {
            if (field.kind == FieldKind::Items) {
                using Item = typename T::ItemList::value_type::element_type;
                Value items = Value::array();
                for (const Value& item : *expected[key].asArray()) {
                    items.append(Item::modelObjectWithDictionary(item)->dictionaryRepresentation());
                }
                expected.set(key, items);
            }
        }
    }
    return expected;
}

}  // namespace

TYPED_TEST(EveryRecord, ReadsEveryReplyKeyAndWritesItBack) {
    auto record = TypeParam::modelObjectWithDictionary(fullReply<TypeParam>());
    EXPECT_EQ(record->dictionaryRepresentation(), expectedRepresentation<TypeParam>());
    // The description must be the description of the same expected dictionary, not a separate
    // format of its own.
    EXPECT_EQ(record->description(), expectedRepresentation<TypeParam>().description());
    if constexpr (requires { typename TypeParam::ItemList; }) {
        // Both items that fullReply supplied must be kept as records.
        EXPECT_EQ(record->dATAS().size(), 2u);
    }
}

// From an empty reply, text fields are left out of the dictionary altogether. Numbers are written
// as 0.0, and arrays and items as empty arrays, so a missing text is never written as a null or an
// empty text.
TYPED_TEST(EveryRecord, AnEmptyRecordWritesOnlyNumbersAndArrays) {
    auto record = TypeParam::modelObjectWithDictionary(Value::dictionary());
    const Value representation = record->dictionaryRepresentation();
    for (const RecordField& field : TypeParam::kFields) {
        const Value* value = representation.find(field.key);
        switch (field.kind) {
            case FieldKind::Text:
            case FieldKind::FileText:
                EXPECT_EQ(value, nullptr) << field.key;
                break;
            case FieldKind::Number:
                ASSERT_NE(value, nullptr) << field.key;
                EXPECT_EQ(*value, Value(0.0)) << field.key;
                break;
            case FieldKind::Array:
            case FieldKind::Items:
                ASSERT_NE(value, nullptr) << field.key;
                EXPECT_EQ(*value, Value::array()) << field.key;
                break;
        }
    }
}

TYPED_TEST(EveryRecord, ArchiveAndCopyGiveBackTheSameValues) {
    auto record = TypeParam::modelObjectWithDictionary(fullReply<TypeParam>());
    auto unarchived = TypeParam::unarchive(record->archivedData());
    ASSERT_NE(unarchived, nullptr);
    EXPECT_EQ(unarchived->dictionaryRepresentation(), record->dictionaryRepresentation());
    auto copied = record->copy();
    EXPECT_EQ(copied->dictionaryRepresentation(), record->dictionaryRepresentation());
    // A copy is a distinct object, not the same pointer handed back.
    EXPECT_NE(copied.get(), record.get());

    // Absent stays absent through an archive.
    auto empty = TypeParam::modelObjectWithDictionary(Value::dictionary());
    auto emptyBack = TypeParam::unarchive(empty->archivedData());
    ASSERT_NE(emptyBack, nullptr);
    EXPECT_EQ(emptyBack->dictionaryRepresentation(), empty->dictionaryRepresentation());
    // After the round trip, a text that was never set still reads as null, not as an empty text.
    for (const RecordField& field : TypeParam::kFields) {
        if (field.kind == FieldKind::Text || field.kind == FieldKind::FileText) {
            EXPECT_TRUE(emptyBack->valueForKey(field.key).isNull()) << field.key;
        }
    }
}

// A reply that is null, a text, a number, or even an array holding a dictionary is not read field
// by field. Numbers read 0.0, everything else reads null, and an envelope reports no DATAS. This
// differs from a dictionary reply that lacks DATAS, where hasDATAS is true (see Envelopes below).
TYPED_TEST(EveryRecord, NonDictionaryRepliesGiveAnEmptyRecord) {
    for (const Value& reply :
         {Value(), Value("text"), Value(3), Value::array({Value::dictionary({{"ID", "1"}})})}) {
        auto record = TypeParam::modelObjectWithDictionary(reply);
        for (const RecordField& field : TypeParam::kFields) {
            if (field.kind == FieldKind::Number) {
                EXPECT_EQ(record->valueForKey(field.key), Value(0.0));
            } else {
                EXPECT_TRUE(record->valueForKey(field.key).isNull()) << field.key;
            }
        }
        if constexpr (requires { typename TypeParam::ItemList; }) {
            EXPECT_FALSE(record->hasDATAS());
        }
    }
}

// Empty bytes, unreadable bytes, an archive cut in half, and a well-formed archive whose root is
// an array instead of a record must each give null, never a partly filled record.
TYPED_TEST(EveryRecord, CorruptArchivesGiveNothing) {
    const std::string archive = TypeParam::modelObjectWithDictionary(fullReply<TypeParam>())->archivedData();
    for (const std::string& bytes :
         {std::string(), std::string("garbage"), archive.substr(0, archive.size() / 2),
          platform::KeyedArchive::archive(Value::array({1, 2}))}) {
        EXPECT_EQ(TypeParam::unarchive(bytes), nullptr);
    }
}

// Accessor names follow the reply keys: underscores dropped and the first letter lowered, with ID
// as iDProperty. SCORE "7" reading back as "7" makes it a text field of AppListDATAS.
TEST(RecordNames, FollowTheReplyKeys) {
    auto app = AppListDATAS::modelObjectWithDictionary(Value::dictionary(
        {{"APP_NAME", "物流通"}, {"ID", "42"}, {"SCORE", "7"}, {"TRADES", Value::array({"物流"})}}));
    EXPECT_EQ(app->aPPNAME(), "物流通");
    EXPECT_EQ(app->iDProperty(), "42");
    EXPECT_EQ(app->sCORE(), "7");
    EXPECT_EQ(app->tRADES(), Value::array({"物流"}));
    app->setIDProperty("43");
    EXPECT_EQ(app->dictionaryRepresentation()["ID"], Value("43"));
    // Setting a text to nullopt removes its key from the dictionary instead of writing a null.
    app->setIDProperty(std::nullopt);
    EXPECT_EQ(app->dictionaryRepresentation().find("ID"), nullptr);

    auto list = HomeListModel::modelObjectWithDictionary(Value::dictionary({{"TOTAL_COUNT", "25"}}));
    EXPECT_EQ(list->tOTALCOUNT(), "25");
    list->setTOTALCOUNT("26");
    EXPECT_EQ(list->tOTALCOUNT(), "26");
}

// Each value is stored under SUPPORT_COUNT, a number key of NewsCommonDATAS, and under CONTENT, a
// text key. Numbers take the numeric start of a text or 0, booleans as 1 or 0, and containers as
// 0. Texts give numbers and booleans as text ("1.5", "1") and containers as an empty text.
TEST(RecordValues, FollowTheNumberAndTextRules) {
    struct Case {
        const char* name;
        Value value;
        double number;                    // read under a number key
        std::optional<std::string> text;  // read under a text key
    };
    const Case cases[] = {
        {"missing", Value(), 0, std::nullopt},
        {"text", Value("12"), 12, "12"},
        {"numeric text with letters", Value("12abc"), 12, "12abc"},
        {"text of letters", Value("abc"), 0, "abc"},
        {"empty text", Value(""), 0, ""},
        {"integer", Value(12), 12, "12"},
        {"real", Value(1.5), 1.5, "1.5"},
        {"true", Value(true), 1, "1"},
        {"false", Value(false), 0, "0"},
        {"array", Value::array({1}), 0, ""},
        {"dictionary", Value::dictionary({{"a", 1}}), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FILLER is a key of no field. With it, the "missing" case still reads a dictionary that
        // is not empty.
        Value reply = Value::dictionary({{"FILLER", 1}});
        // Copied before the two keys are set, so withNull holds only FILLER until the explicit
        // nulls below.
        Value withNull = reply;
        if (!c.value.isNull()) {
            reply.set("SUPPORT_COUNT", c.value);
            reply.set("CONTENT", c.value);
        }
        auto comment = NewsCommonDATAS::modelObjectWithDictionary(reply);
        EXPECT_EQ(comment->sUPPORTCOUNT(), c.number);
        EXPECT_EQ(comment->cONTENT(), c.text);
        // A text key keeps the value as it came, kind and all.
        EXPECT_EQ(comment->dictionaryRepresentation().find("CONTENT")
                      ? *comment->dictionaryRepresentation().find("CONTENT")
                      : Value(),
                  c.value);

        // An explicit null reads like a missing key, whatever the case's value: 0 under the number
        // key and no text under the text key.
        withNull.set("SUPPORT_COUNT", nullptr);
        withNull.set("CONTENT", nullptr);
        auto nulls = NewsCommonDATAS::modelObjectWithDictionary(withNull);
        EXPECT_EQ(nulls->sUPPORTCOUNT(), 0);
        EXPECT_EQ(nulls->cONTENT(), std::nullopt);
    }
}

// In NewsListModel, TOTAL_COUNT is a number, read by the same rule as SUPPORT_COUNT. In
// HomeListModel (RecordNames), tOTALCOUNT is the text "25".
TEST(RecordValues, TotalCountOfTheNewsList) {
    const std::pair<Value, double> cases[] = {
        {Value("25"), 25}, {Value("25abc"), 25}, {Value("abc"), 0}, {Value(12), 12}, {Value(), 0}};
    for (const auto& [value, expected] : cases) {
        Value reply = Value::dictionary({{"STATE", 0}});
        if (!value.isNull()) {
            reply.set("TOTAL_COUNT", value);
        }
        EXPECT_EQ(NewsListModel::modelObjectWithDictionary(reply)->tOTALCOUNT(), expected)
            << value.description();
    }
}

// When DATAS is an array, only its dictionary elements are kept, in order. Texts, numbers, nulls
// and nested arrays are dropped, so the {ID:2} inside the nested array is not reached. A lone
// dictionary becomes a one-item list, and null, text or a number give an empty list.
TEST(Envelopes, TakeDatasAsArrayOrSingleObject) {
    const Value one = Value::dictionary({{"ID", "1"}, {"TITLE", "一"}});
    const Value two = Value::dictionary({{"ID", "2"}});
    struct Case {
        const char* name;
        Value datas;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"array", Value::array({one, two}), {"1", "2"}},
        {"array with other elements",
         Value::array({one, "text", 3, nullptr, Value::array({two}), two}),
         {"1", "2"}},
        {"empty array", Value::array(), {}},
        {"single object", one, {"1"}},
        {"null", Value(nullptr), {}},
        {"text", Value(""), {}},
        {"number", Value(5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto model =
            HomeListModel::modelObjectWithDictionary(Value::dictionary({{"STATE", 0}, {"DATAS", c.datas}}));
        // hasDATAS stays true for every dictionary reply, even when DATAS held no usable item or
        // was missing (checked below).
        EXPECT_TRUE(model->hasDATAS());
        std::vector<std::string> ids;
        for (const auto& item : model->dATAS()) {
            // "?" stands for an item with no ID, so an item read without its ID shows up in the
            // compared list.
            ids.push_back(item->iDProperty().value_or("?"));
        }
        EXPECT_EQ(ids, c.ids);
    }
    auto missing = HomeListModel::modelObjectWithDictionary(Value::dictionary({{"STATE", 0}}));
    EXPECT_TRUE(missing->hasDATAS());
    EXPECT_TRUE(missing->dATAS().empty());
}

// An envelope holding only STATE writes back STATE, DATAS as an empty array, and, for
// NewsListModel alone, TOTAL_COUNT as 0.0. MSG is not written when absent.
TEST(Envelopes, WriteBackOnlyWhatTheyHold) {
    const Value reply = Value::dictionary({{"STATE", 0}});
    EXPECT_EQ(CommentListModel::modelObjectWithDictionary(reply)->dictionaryRepresentation(),
              Value::dictionary({{"STATE", 0}, {"DATAS", Value::array()}}));
    EXPECT_EQ(NewsListModel::modelObjectWithDictionary(reply)->dictionaryRepresentation(),
              Value::dictionary({{"STATE", 0}, {"DATAS", Value::array()}, {"TOTAL_COUNT", 0.0}}));
    // An explicit null MSG reads as no text at all.
    auto withNullMessage = AdModel::modelObjectWithDictionary(Value::dictionary({{"MSG", nullptr}}));
    EXPECT_EQ(withNullMessage->mSG(), std::nullopt);
}

// A copy shares its item objects with the original but has its own list, so replacing the copy's
// list leaves the original's list at one item.
TEST(Envelopes, CopiesShareTheirItems) {
    auto model = AppListModel::modelObjectWithDictionary(
        Value::dictionary({{"DATAS", Value::array({Value::dictionary({{"ID", "9"}})})}}));
    auto copy = model->copy();
    ASSERT_EQ(copy->dATAS().size(), 1u);
    EXPECT_EQ(copy->dATAS()[0].get(), model->dATAS()[0].get());
    copy->setDATAS(AppListModel::ItemList{});
    EXPECT_EQ(model->dATAS().size(), 1u);
}

// Items come back from an archive as records of the envelope's item class, with the number field
// read (HAS_COMMENTS "1" gives 1.0). tITLE reads the integer 3 as the text "3".
TEST(Envelopes, ArchivedItemsComeBackAsRecordsOfTheirClass) {
    auto model = HomeListModel::modelObjectWithDictionary(Value::dictionary(
        {{"DATAS", Value::array({Value::dictionary({{"ID", "5"}, {"HAS_COMMENTS", "1"}, {"TITLE", 3}})})}}));
    auto back = HomeListModel::unarchive(model->archivedData());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->dATAS().size(), 1u);
    EXPECT_EQ(back->dATAS()[0]->iDProperty(), "5");
    EXPECT_EQ(back->dATAS()[0]->hASCOMMENTS(), 1.0);
    EXPECT_EQ(back->dATAS()[0]->valueForKey("TITLE"), Value(3));  // kept as it came
    EXPECT_EQ(back->dATAS()[0]->tITLE(), "3");
}

namespace {

// Reply texts read both ways, as a record of each class below: from the decoded value and straight
// from the parsed document. The two records' dictionaries must be the same.
const char* const kReplyTexts[] = {
    // Every kind where it belongs.
    (R"({"STATE":0,"MSG":"成功","ADAPTER":"KVR3105","TOTAL_COUNT":"37","DATAS":[)"
     R"({"ID":"p1","APP_NAME":"应用一","SCORE":7,"TRADES":["物流","金融"],"SIZE":12.5,)"
     R"("HAS_COMMENTS":"1","SUPPORT_COUNT":3,"COUNT":"4.5kg","CONTENT":"好","NAME":"要闻"}]})"),
    // Wrong kinds: objects, arrays, booleans and numbers under text keys, texts under arrays.
    (R"({"STATE":[1,2],"MSG":{"a":1},"ADAPTER":true,"TOTAL_COUNT":{"n":1},"DATAS":[)"
     R"({"ID":1001,"APP_NAME":-0.0,"TRADES":"物流","SCORE":false,"HAS_COMMENTS":[1],)"
     R"("SUPPORT_COUNT":true,"COUNT":null,"DESC":1e300,"TIME":9223372036854775807,)"
     R"("URL":-9223372036854775808,"LOGO":18446744073709551616,"NAME":{"x":[1,{"y":null}]}}]})"),
    // Equal keys: the last wins, a last null too.
    (R"({"MSG":"first","MSG":"second","STATE":1,"STATE":null,"TOTAL_COUNT":5,"TOTAL_COUNT":null,)"
     R"("DATAS":[{"ID":"a"}],"DATAS":[{"ID":"b","ID":"c","SCORE":"1","SCORE":null},{"NAME":"x","NAME":"y"}]})"),
    R"({"DATAS":{"ID":"one"},"DATAS":null})",
    R"({"DATAS":[{"ID":"one"}],"DATAS":"text"})",
    // Nulls everywhere.
    R"({"STATE":null,"MSG":null,"ADAPTER":null,"TOTAL_COUNT":null,"DATAS":null})",
    R"({"DATAS":[null,{"ID":null,"TRADES":null,"HAS_COMMENTS":null,"SUPPORT_COUNT":null}]})",
    // "DATAS" as one object, as elements that are not all objects, as nested arrays, absent.
    R"({"DATAS":{"ID":"single","TRADES":["钢铁"],"COUNT":"12"}})",
    R"({"DATAS":[1,"x",true,[{"ID":"nested"}],{"ID":"kept"},{}]})",
    R"({"DATAS":[]})",
    R"({"MSG":"无列表"})",
    R"({})",
    // Numbers as texts under number keys: their beginning, or 0.
    R"({"TOTAL_COUNT":" 12abc","DATAS":[{"HAS_COMMENTS":"-3.5e2x","SUPPORT_COUNT":"abc","COUNT":"0x10"}]})",
    // Keys of no field, and keys that differ only in case or length.
    R"({"state":0,"MS":"x","MSGG":"y","DATA":[1],"DATAS":[{"id":"lower","ID ":"space","ID":"right"}]})",
    // Keys of a field's length that differ from it in one byte only, at its start, middle or end.
    (R"({"DATAS":[{"IX":"a","XD":"b","TIMX":"c","XIME":"d","APP_NAMX":"e","XPP_NAME":"f","APP_XAME":"g",)"
     R"("DOWNLOAD_COUNX":"h","DOWNLOADXCOUNT":"i","XOWNLOAD_COUNT":"j","URL_TYPX":"k","ID":"kept"}]})"),
    // Items whose keys come in other orders than the item before, with keys missing, added, given
    // twice or empty: each item is read as it stands.
    (R"({"DATAS":[{"ID":"a","TITLE":"t1","TIME":"1"},{"TIME":"2","ID":"b","TITLE":"t2"},)"
     R"({"X":"0","ID":"c","TITLE":""},{"ID":"d","ID":"e","TIME":"3"},{"TITLE":"only"},)"
     R"({"ID":"f","TITLE":"t3","TIME":"4"},{"ID":"g","TITLE":null,"TIME":5},)"
     // keys of the same length as the key before them at that place: another field's, or none
     R"({"TYPE":"1","FOCUS":"0","TITLE":"t5"},{"TIME":"2","TITLE":"t6","FOCUS":"1"},)"
     R"({"XX":"unknown","TITLE":"t7","FOCUS":"2"},{"ID":"h","TITLF":"near","FOCUS":"3"}]})"),
    // Not objects at the top.
    R"([{"STATE":0,"DATAS":[{"ID":"p1"}]}])",
    R"("text")",
    R"(7)",
    R"(null)",
    R"(true)",
};

// Both parses must succeed. The record built by modelObjectWithElement from the document's root
// must then give the same dictionary as modelObjectWithDictionary on the decoded Value. Any
// difference between the two ways of reading, in repeated keys, wrong kinds or key order, fails
// here and prints both descriptions.
template <typename T>
void expectSameBothWays(const char* text) {
    const auto value = platform::Json::parse(text);
    const auto document = platform::JsonDocument::parse(text);
    ASSERT_TRUE(value.has_value());
    ASSERT_TRUE(document.has_value());
    const auto fromValue = T::modelObjectWithDictionary(*value);
    const auto fromDocument = T::modelObjectWithElement(document->root());
    EXPECT_EQ(fromDocument->dictionaryRepresentation(), fromValue->dictionaryRepresentation())
        << fromDocument->description() << "\nnot\n"
        << fromValue->description();
    // The archive bytes must also match byte for byte, a stricter check than equal dictionaries.
    EXPECT_EQ(fromDocument->archivedData(), fromValue->archivedData());
}

// Every reply text is read as each of eight classes, whether or not its keys fit that class. A
// text that is not an object at the top must still parse, and must give equal records both ways.
TEST(RecordsFromTheDocument, AreTheRecordsOfTheDecodedValue) {
    for (const char* text : kReplyTexts) {
        SCOPED_TRACE(text);
        expectSameBothWays<AppListModel>(text);
        expectSameBothWays<AppListDATAS>(text);
        expectSameBothWays<HomeListModel>(text);
        expectSameBothWays<NewsListModel>(text);
        expectSameBothWays<CommentListModel>(text);
        expectSameBothWays<AppIndustryListModel>(text);
        expectSameBothWays<NewsCommonModel>(text);
        expectSameBothWays<NewsCategoryModel>(text);
    }
}

// Each item has seventy keys of no field before ID and TITLE, and the second item gives its own
// two keys in the other order. Both items must still be matched, by the document path as well as
// the Value path.
TEST(RecordsFromTheDocument, MatchKeysFarIntoALongItem) {
    // 70 keys of no field before the item's own, in two items.
    std::string unknown;
    for (int i = 0; i < 70; ++i) {
        // Each unknown key ends with a comma, so the item's own keys follow straight after the
        // last one.
        unknown += R"("K)" + std::to_string(i) + R"(":"v",)";
    }
    const std::string text = R"({"DATAS":[{)" + unknown + R"("ID":"late","TITLE":"标题"},{)" + unknown +
                             R"("TITLE":"第二","ID":"later"}]})";
    expectSameBothWays<NewsListModel>(text.c_str());
    const auto document = platform::JsonDocument::parse(text);
    ASSERT_TRUE(document.has_value());
    const auto list = NewsListModel::modelObjectWithElement(document->root());
    ASSERT_EQ(list->dATAS().size(), 2u);
    EXPECT_EQ(list->dATAS()[0]->iDProperty(), "late");
    EXPECT_EQ(list->dATAS()[1]->iDProperty(), "later");
    EXPECT_EQ(list->dATAS()[1]->tITLE(), "第二");
}

TEST(RecordsFromTheDocument, KeepTheirTextsWhenTheReplyAndTheOriginalAreGone) {
    // At three bytes a character, the text is long enough to be stored outside a std::string's
    // short buffer.
    const std::string longText = "一段足够长的说明文字，远远超过短字符串的长度。";
    std::shared_ptr<AppListDATAS> copy;
    std::shared_ptr<AppListDATAS> original;
    {
        const auto document = platform::JsonDocument::parse(
            R"({"DATAS":[{"ID":"7","DESC":")" + longText +
            R"(","LOGO":"","URL":"http://127.0.0.1:8080/packages/app7.ipa","TRADES":["物流"],"SCORE":4}]})");
        ASSERT_TRUE(document.has_value());
        // The document is released at the end of this block, so every text the record gives later
        // must be held by the record itself.
        original = AppListModel::modelObjectWithElement(document->root())->dATAS().at(0);
    }
    copy = original->copy();
    // A change made to the original after copying must not reach the copy's DESC.
    original->setDESC("改过");
    original.reset();
    EXPECT_EQ(copy->iDProperty(), "7");
    EXPECT_EQ(copy->dESC(), longText);
    EXPECT_EQ(copy->lOGO(), "");
    EXPECT_EQ(copy->uRL(), "http://127.0.0.1:8080/packages/app7.ipa");
    EXPECT_EQ(copy->tRADES(), Value::array({"物流"}));
    // SCORE came as the number 4. The text accessor gives "4", while valueForKey keeps the
    // integer.
    EXPECT_EQ(copy->sCORE(), "4");
    EXPECT_EQ(copy->valueForKey("SCORE"), Value(4));
}

// Read from the document, the last of the two MSG keys wins, and STATE 0 reads as the text "0".
// TOTAL_COUNT "37" reads as the number 37. DATAS drops the bare 7 and reads the integer ID 5 as
// the text "5".
TEST(RecordsFromTheDocument, ReadTheFieldsAsTheyCame) {
    const auto document =
        platform::JsonDocument::parse(R"({"STATE":0,"MSG":"旧","MSG":"新","TOTAL_COUNT":"37","DATAS":[)"
                                      R"({"ID":"n1","TITLE":"标题"},7,{"ID":5}]})");
    ASSERT_TRUE(document.has_value());
    const auto list = NewsListModel::modelObjectWithElement(document->root());
    EXPECT_EQ(list->mSG(), "新");
    EXPECT_EQ(list->sTATE(), "0");
    EXPECT_EQ(list->tOTALCOUNT(), 37);
    ASSERT_EQ(list->dATAS().size(), 2u);
    EXPECT_EQ(list->dATAS()[0]->iDProperty(), "n1");
    EXPECT_EQ(list->dATAS()[1]->iDProperty(), "5");
    EXPECT_TRUE(list->hasDATAS());
    // A root that is not an object gives a record with no DATAS, the same as a non-dictionary
    // Value reply.
    const auto notObject = platform::JsonDocument::parse("[1]");
    ASSERT_TRUE(notObject.has_value());
    EXPECT_FALSE(NewsListModel::modelObjectWithElement(notObject->root())->hasDATAS());
}

}  // namespace
