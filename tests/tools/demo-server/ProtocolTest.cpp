// Every operation of the client's catalogue against the demo server, through the client's own
// request builder and HTTP client: each reply carries the keys its reader uses.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "src/Protocol/ProtocolConstants.h"
#include "tests/tools/demo-server/DemoServerHarness.h"

namespace {

using demotest::DemoServerHarness;
using demotest::stateOf;
using marlevo::OperationId;
using marlevo::ServerOperation;
using platform::FormFields;
using platform::Value;

// Keys every article element of "DATAS" must carry. The four article listings share them (KVR4105,
// KVR4112, KVR4115 and KVR4116), so a key added here is demanded of all four.
const std::vector<std::string> kArticleKeys = {
    "FOCUS",     "SUPPORT_STATUS", "HAS_COMMENTS", "TIME",        "IMAGE_URL", "TITLE", "FAVORITE_STATUS",
    "SUB_TITLE", "TYPE",           "ID",           "CREATE_TIME", "SOURCE",    "OWNER"};
// Keys every app element must carry, shared by the three app listings KVR3105, KVR3107 and
// KVR3111.
const std::vector<std::string> kAppKeys = {"DESC",  "TRADES",   "APP_NO",         "SIZE",     "FILE_NAME",
                                           "LOGO",  "ID",       "COMMENT_COUNT",  "VERSION",  "URL",
                                           "SCORE", "APP_NAME", "DOWNLOAD_COUNT", "URL_TYPE", "TIME"};

// Its account is created in the test body, and its token goes with every row, so all operations
// that need a login run as this user.
constexpr char kPhoneA[] = "13900000001";  // holds the token
// Created with kProtocolPassword, which is why the KVR2105 row can send that as OLDPWD. The
// KVR2103 row then sets yet another password, so no later row may log this number in with
// kProtocolPassword.
constexpr char kPhoneB[] = "13900000002";  // the password flows
// Moved to kPhoneNew by the KVR2109 row, so it is kept apart from the numbers that other rows
// still use.
constexpr char kPhoneC[] = "13900000003";  // the phone change
// Never given an account of its own; the KVR2109 row asks for a type "1" code for it before the
// move.
constexpr char kPhoneNew[] = "13900000004";
// The password of all three accounts and of the number registered by KVR2101, and the one KVR2102
// logs kPhoneA in with.
constexpr char kProtocolPassword[] = "secret-1";

struct Row {
    // Also looked up in ServerOperation's table, for the code shown in failure traces and for the
    // coverage set.
    OperationId id;
    // The sender's values; may send what the operation needs first (an SMS code).
    std::function<FormFields(DemoServerHarness&)> values;
    std::vector<std::string> keys;      // at the top of the reply
    std::vector<std::string> itemKeys;  // in every element of "DATAS" (then at least one)
};

// Requests an SMS code with KVR2104 and reads it back through the harness, returning only "CODE"
// for merged(). The rows use type "1" for a new account or a new phone and type "2" for kPhoneB's
// password flows.
FormFields code(DemoServerHarness& harness, const char* type, const std::string& phone) {
    harness.send(OperationId::KVR2104, {{"TYPE", type}, {"PHONE", phone}});
    return {{"CODE", harness.lastCode(phone)}};
}

// The lambda holds its own copy of the fields and returns it on every call, ignoring the harness.
std::function<FormFields(DemoServerHarness&)> fixed(FormFields values) {
    return [values](DemoServerHarness&) { return values; };
}

// Takes a by value and adds b's entries to it. In the rows the two sets never share a name, so
// nothing depends on which side would win a clash.
FormFields merged(FormFields a, const FormFields& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// In the order sent: favourites are added before they are listed.
std::vector<Row> rows() {
    // Other writes also come before the reads they feed. KVR3101 comes before KVR3103, KVR4103
    // before KVR4107, KVR7102 before KVR7101, and KVR2107 before both KVR2108 reads. KVR2105,
    // which needs the old password, comes before KVR2103 replaces it.
    return {
        {OperationId::MT1002,
         fixed({{"VERSION", "1.0.0"}}),
         {"UPDATEFLG", "DOWNURL", "UPDATELOG", "CURVER", "RELEASEDATE"},
         {}},
        {OperationId::KVR2104, fixed({{"TYPE", "1"}, {"PHONE", "13900000009"}}), {}, {}},
        {OperationId::KVR2101,
         [](DemoServerHarness& h) {
             // This number is used by no other row, so the registration always meets a number
             // without an account. The code is fetched when the row runs, just before its own
             // send.
             return merged({{"PHONE", "13900000008"}, {"PASSWORD", kProtocolPassword}},
                           code(h, "1", "13900000008"));
         },
         {"TOKEN"},
         {}},
        {OperationId::KVR2102, fixed({{"PHONE", kPhoneA}, {"PASSWORD", kProtocolPassword}}), {"TOKEN"}, {}},
        {OperationId::KVR2105,
         [](DemoServerHarness& h) {
             // Needs both the current password and a fresh type "2" code; after this row kPhoneB's
             // password is "secret-2".
             return merged({{"PHONE", kPhoneB}, {"OLDPWD", kProtocolPassword}, {"NEWPWD", "secret-2"}},
                           code(h, "2", kPhoneB));
         },
         {},
         {}},
        {OperationId::KVR2103,
         [](DemoServerHarness& h) {
             // Sets a password without the old one, using a second type "2" code issued after the
             // first was spent.
             return merged({{"PHONE", kPhoneB}, {"NEWPWD", "secret-3"}}, code(h, "2", kPhoneB));
         },
         {},
         {}},
        {OperationId::KVR2109,
         [](DemoServerHarness& h) {
             // The code goes to the new number, not the old one, and the reply must carry a new
             // "TOKEN".
             return merged({{"OLDPHONE", kPhoneC}, {"NEWPHONE", kPhoneNew}, {"NEWPWD", kProtocolPassword}},
                           code(h, "1", kPhoneNew));
         },
         {"TOKEN"},
         {}},
        {OperationId::KVR2107,
         fixed({{"SEX", "F"},
                {"NICK_NAME", "小禾"},
                {"PROVINCE_NAME", "浙江省"},
                {"CITY_NAME", "杭州市"},
                {"COUNTY_NAME", "西湖区"}}),
         {},
         {}},
        {OperationId::KVR2108,
         fixed({}),
         {"NICK_NAME", "SEX", "PROVINCE_NAME", "CITY_NAME", "COUNTY_NAME"},
         {}},
        {OperationId::KVR2108Profile,
         fixed({}),
         {"NICK_NAME", "SEX", "PROVINCE_NAME", "CITY_NAME", "COUNTY_NAME"},
         {}},
        {OperationId::KVR3101, fixed({{"OBJ_ID", "p2001"}, {"CONTENT", "很好用"}, {"SCORE", "8"}}), {}, {}},
        {OperationId::KVR3102,
         fixed({{"OBJ_ID", "p2001"}}),
         {"FAVORITE_STATUS", "APP_NAME", "TWO_DIMENSION_CODE", "ID", "LOGO", "SCORE", "DOWNLOAD_COUNT",
          "SOURCE", "TYPE", "VERSION", "TIME", "DESC", "PRINT_SCREENS"},
         {}},
        {OperationId::KVR3103,
         fixed({{"OBJ_ID", "p2001"}}),
         {"DATAS"},
         {"CREATE_TIME", "OBJ_ID", "CONTENT", "USER_NAME", "SCORE"}},
        {OperationId::KVR3105, fixed({{"START_POS", "0"}, {"TYPE", "0"}}), {"DATAS"}, kAppKeys},
        {OperationId::KVR3106,
         fixed({{"OBJ_ID", "p2001"}}),
         {"TOTAL_SCORE", "COMMENT_COUNT", "SCORE5", "SCORE4", "SCORE3", "SCORE2", "SCORE1"},
         {}},
        {OperationId::KVR3107,
         fixed({{"APP_NAME", "钢"}, {"KEYID", ""}, {"KEY", ""}, {"TRADE_NAME", ""}, {"COUNT", "5"}}),
         {"DATAS"},
         kAppKeys},
        {OperationId::KVR3108, fixed({{"OBJ_ID", ""}}), {"DATAS"}, {"COUNT", "ID", "NAME"}},
        {OperationId::KVR3109, fixed({}), {"DATAS"}, {"COUNT", "ID", "NAME"}},
        {OperationId::KVR3112, fixed({{"OBJ_ID", "p2001"}, {"TYPE", "A"}}), {}, {}},
        {OperationId::KVR3111, fixed({}), {"DATAS"}, kAppKeys},
        {OperationId::KVR3113, fixed({{"OBJ_ID", "p2001"}}), {}, {}},
        {OperationId::KVR4101, fixed({{"OBJ_ID", "n1001"}, {"TYPE", "A"}}), {"TYPE"}, {}},
        {OperationId::KVR4103, fixed({{"OBJ_ID", "n1001"}, {"CONTENT", "写得好"}}), {}, {}},
        {OperationId::KVR4105,
         fixed({{"QUERY_TYPE", "PRE"}, {"LAST_TIME", ""}, {"CATALOGUE", "行业动态"}, {"TOTAL_COUNT", "0"}}),
         {"DATAS", "TOTAL_COUNT"},
         kArticleKeys},
        {OperationId::KVR4107,
         fixed({{"OBJ_ID", "n1001"}, {"START_POS", "0"}}),
         {"DATAS"},
         {"CREATE_TIME", "OBJ_ID", "USER_NAME", "SUPPORT_COUNT", "CONTENT"}},
        {OperationId::KVR4108, fixed({{"OBJ_ID", "n1001"}, {"TYPE", "A"}}), {}, {}},
        {OperationId::KVR4109, fixed({{"CATALOGUE", "行业动态"}, {"TYPE", "A"}}), {}, {}},
        {OperationId::KVR4110, fixed({}), {"DATAS"}, {"FOCUS", "ID", "NAME"}},
        {OperationId::KVR4111,
         fixed({{"TYPE", "0"}}),
         {"DATAS"},
         {"ACTION", "TITLE", "ACTION_TYPE", "SRC", "OBJ_ID"}},
        {OperationId::KVR4112, fixed({{"LAST_TIME", ""}}), {"DATAS"}, kArticleKeys},
        {OperationId::KVR4113,
         fixed({{"OBJ_ID", "n1001"}}),
         {"COMMENT_COUNT", "SUPPORT_COUNT", "TRAMPLE_COUNT"},
         {}},
        {OperationId::KVR4115, fixed({}), {"DATAS"}, kArticleKeys},
        {OperationId::KVR4116, fixed({}), {"DATAS", "TOTAL_COUNT"}, kArticleKeys},
        {OperationId::KVR4117,
         fixed({{"ID", "n1001"}}),
         {"TYPE", "SUPPORT_STATUS", "HAS_COMMENTS", "FAVORITE_STATUS", "FOCUS"},
         {}},
        {OperationId::KVR4118, fixed({{"TYPE", "SHARE"}, {"ID", "n1001"}}), {}, {}},
        {OperationId::KVR7102, fixed({{"CONTENT", "怎么找回密码？"}}), {}, {}},
        {OperationId::KVR7101, fixed({}), {"DATAS"}, {"ID", "TYPE", "TIME", "CONTENT"}},
    };
}

// environment_ comes from the base class, and bases are initialised before members, so it exists
// when harness_ is built from it.
class DemoProtocolTest : public testsupport::EnvironmentTest {
protected:
    DemoServerHarness harness_{environment_};
};

TEST_F(DemoProtocolTest, EveryOperationAnswersWithTheKeysItsReaderUses) {
    harness_.registerDevice();
    // Only kPhoneA's token is kept; the other two accounts exist for the password and phone-change
    // rows.
    const std::string token = harness_.createAccount(kPhoneA, kProtocolPassword);
    harness_.createAccount(kPhoneB, kProtocolPassword);
    harness_.createAccount(kPhoneC, kProtocolPassword);

    // MT1001 has no row because registerDevice already performed it, so it is counted as covered
    // here.
    std::set<OperationId> covered = {OperationId::MT1001};  // registerDevice above
    // Rows run strictly in list order, because later rows rely on the state that earlier ones
    // leave behind.
    for (const Row& row : rows()) {
        const char* code = ServerOperation::find(row.id).code;
        SCOPED_TRACE(code);
        covered.insert(row.id);
        // values runs here, so any SMS code a row needs is requested right before its own send.
        // The same token goes with every row, whether or not the operation needs a login.
        const auto reply = harness_.send(row.id, row.values(harness_), token);
        // An ASSERT inside the loop ends the whole test, so no later row runs after a missing
        // reply.
        ASSERT_TRUE(reply);
        // On failure this prints the server's "MSG" to show why the state was non-zero.
        EXPECT_EQ(stateOf(*reply), 0) << demotest::textOf(*reply, "MSG");
        EXPECT_FALSE(demotest::textOf(*reply, "MSG").empty());
        for (const std::string& key : row.keys) {
            // Only presence is checked, not the type or value under the key.
            EXPECT_NE(reply->find(key), nullptr) << "no " << key;
        }
        // Rows with item keys also require "DATAS" to be a non-empty array, since an empty one
        // would let the per-item checks pass with nothing checked.
        if (!row.itemKeys.empty()) {
            const Value* datas = reply->find("DATAS");
            ASSERT_TRUE(datas != nullptr && datas->isArray());
            ASSERT_FALSE(datas->asArray()->empty()) << "no items";
            for (const Value& item : *datas->asArray()) {
                for (const std::string& key : row.itemKeys) {
                    EXPECT_NE(item.find(key), nullptr) << "an item has no " << key;
                }
            }
        }
    }
    // Every operation in the client's table must have been sent, either as a row or by
    // registration; since covered is a set, count is 0 or 1.
    for (const ServerOperation& operation : ServerOperation::table()) {
        EXPECT_EQ(covered.count(operation.id), 1u) << operation.code << " is not checked";
    }
}

// Two requests are compared: a proper form and a body of the wrong type. Both must come back with
// status 200, typed text/html and holding a JSON object, and only the proper one may succeed.
TEST_F(DemoProtocolTest, RepliesAreJsonServedAsTextHtml) {
    harness_.registerDevice();
    // Built by hand with an empty TOKEN and the device's signature, so the body is exactly what is
    // written here.
    const auto good =
        harness_.rawPost(DemoServerHarness::pathOf(OperationId::KVR4110), "application/x-www-form-urlencoded",
                         "ADAPTER=KVR4110&TOKEN=&SIGNATURE=" + harness_.signature());
    const auto bad =
        harness_.rawPost(DemoServerHarness::pathOf(OperationId::KVR4110), "text/plain", "nonsense");
    for (const auto& reply : {good, bad}) {
        EXPECT_EQ(reply.status, 200);
        // Only the first nine characters are compared, so a parameter after "text/html", such as a
        // charset, still passes.
        EXPECT_EQ(reply.contentType.substr(0, 9), "text/html");
        EXPECT_EQ(reply.body.front(), '{');
    }
    // A plain text search, so it expects "STATE" serialised with no space before its value.
    EXPECT_NE(good.body.find("\"STATE\":0"), std::string::npos);
    EXPECT_EQ(bad.body.find("\"STATE\":0"), std::string::npos);
}

TEST_F(DemoProtocolTest, TheServicePathsAreThoseOfTheClientsConfiguration) {
    // The server answers each operation on the path the client posts it to, and only there.
    harness_.registerDevice();
    // The same fields go both to KVR4110's own path and to KVR3109's, and only the first may
    // succeed. This shows that "ADAPTER" alone does not select the handler.
    const auto onItsPath =
        harness_.post(DemoServerHarness::pathOf(OperationId::KVR4110),
                      {{"ADAPTER", "KVR4110"}, {"TOKEN", ""}, {"SIGNATURE", harness_.signature()}});
    const auto elsewhere =
        harness_.post(DemoServerHarness::pathOf(OperationId::KVR3109),
                      {{"ADAPTER", "KVR4110"}, {"TOKEN", ""}, {"SIGNATURE", harness_.signature()}});
    ASSERT_TRUE(onItsPath && elsewhere);
    EXPECT_EQ(stateOf(*onItsPath), 0);
    EXPECT_NE(stateOf(*elsewhere), 0);
}

}  // namespace
