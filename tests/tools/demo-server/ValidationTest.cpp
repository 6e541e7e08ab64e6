// Bad input gets a reply with a non-zero "STATE" and a "MSG", never a crash or a success.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/demo-server/DemoServerHarness.h"

namespace {

using demotest::DemoServerHarness;
using demotest::stateOf;
using demotest::textOf;
using marlevo::ServiceKey;
using platform::FormFields;

// Any field whose value equals this text is replaced in the test body, so cases can be written
// before the signature exists.
constexpr char kSigned[] = "<signature>";  // replaced by the registered device's signature
// Likewise replaced by the token of the account created in the test, so login-only cases get past
// the token check.
constexpr char kToken[] = "<token>";       // replaced by a logged-in user's token

// One request that must fail, posted to the path of its service.
struct BadCase {
    const char* what;
    // Chooses the path independently of "ADAPTER", which is how a case sends an operation to a
    // service it does not belong to.
    ServiceKey service;
    FormFields fields;
    std::string message;  // the expected "MSG"; "" when any will do
};

// The cases run in groups. They check the dispatch fields (operation, signature, token, login),
// phone numbers, code types and passwords, then paging bounds, unknown or malformed ids,
// enumerated values, text length and content, and finally the device operations.
std::vector<BadCase> badCases() {
    // One character over 500, for the "comment too long" case.
    const std::string longText(501, 'x');
    return {
        {"no operation", ServiceKey::General, {{"SIGNATURE", kSigned}}, "缺少参数：ADAPTER"},
        {"unknown operation",
         ServiceKey::General,
         {{"ADAPTER", "KVR9999"}, {"SIGNATURE", kSigned}},
         "不支持的请求"},
        {"operation on another service",
         ServiceKey::Apps,
         {{"ADAPTER", "KVR4115"}, {"SIGNATURE", kSigned}},
         ""},
        {"no signature", ServiceKey::General, {{"ADAPTER", "KVR4110"}, {"TOKEN", ""}}, ""},
        {"unknown signature",
         ServiceKey::General,
         {{"ADAPTER", "KVR4110"}, {"TOKEN", ""}, {"SIGNATURE", "0123"}},
         "设备未注册，请重新打开应用"},
        {"unknown token",
         ServiceKey::General,
         {{"ADAPTER", "KVR4110"}, {"TOKEN", "feed"}, {"SIGNATURE", kSigned}},
         "登录已失效，请重新登录"},
        {"login needed, none given",
         ServiceKey::General,
         {{"ADAPTER", "KVR4116"}, {"TOKEN", ""}, {"SIGNATURE", kSigned}},
         "请先登录"},
        {"login needed, no field",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2107"}, {"SEX", "M"}, {"SIGNATURE", kSigned}},
         "请先登录"},
        {"phone with letters",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2104"}, {"TYPE", "1"}, {"PHONE", "1380013800a"}, {"SIGNATURE", kSigned}},
         "请输入正确的手机号码"},
        {"phone too short",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2104"}, {"TYPE", "1"}, {"PHONE", "1380013800"}, {"SIGNATURE", kSigned}},
         "请输入正确的手机号码"},
        {"code type unknown",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2104"}, {"TYPE", "3"}, {"PHONE", "13800138000"}, {"SIGNATURE", kSigned}},
         "参数错误：TYPE"},
        {"password too short",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2101"},
          {"PHONE", "13800138000"},
          {"CODE", "123456"},
          {"PASSWORD", "12345"},
          {"SIGNATURE", kSigned}},
         "密码设置不能少于六位"},
        {"wrong SMS code",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2101"},
          {"PHONE", "13800138000"},
          {"CODE", "000000"},
          {"PASSWORD", "123456"},
          {"SIGNATURE", kSigned}},
         "验证码错误或已过期"},
        {"login of an unknown number",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2102"}, {"PHONE", "13800138000"}, {"PASSWORD", "123456"}, {"SIGNATURE", kSigned}},
         "手机号码或密码错误"},
        {"paging offset negative",
         ServiceKey::General,
         {{"ADAPTER", "KVR4115"},
          {"TOKEN", ""},
          {"START_POS", "-1"},
          {"COUNT", "10"},
          {"SIGNATURE", kSigned}},
         "参数错误：START_POS"},
        {"paging offset not a number",
         ServiceKey::General,
         {{"ADAPTER", "KVR4115"},
          {"TOKEN", ""},
          {"START_POS", "abc"},
          {"COUNT", "10"},
          {"SIGNATURE", kSigned}},
         "参数错误：START_POS"},
        {"paging offset too large",
         ServiceKey::General,
         {{"ADAPTER", "KVR4115"},
          {"TOKEN", ""},
          {"START_POS", "99999999999999"},
          {"COUNT", "10"},
          {"SIGNATURE", kSigned}},
         "参数错误：START_POS"},
        {"page size zero",
         ServiceKey::General,
         {{"ADAPTER", "KVR4115"}, {"TOKEN", ""}, {"START_POS", "0"}, {"COUNT", "0"}, {"SIGNATURE", kSigned}},
         "参数错误：COUNT"},
        {"page size too large",
         ServiceKey::General,
         {{"ADAPTER", "KVR4115"}, {"TOKEN", ""}, {"START_POS", "0"}, {"COUNT", "51"}, {"SIGNATURE", kSigned}},
         "参数错误：COUNT"},
        {"paging fields missing",
         ServiceKey::General,
         {{"ADAPTER", "KVR4115"}, {"TOKEN", ""}, {"SIGNATURE", kSigned}},
         ""},
        {"unknown article",
         ServiceKey::General,
         {{"ADAPTER", "KVR4113"}, {"TOKEN", ""}, {"TYPE", ""}, {"OBJ_ID", "n0"}, {"SIGNATURE", kSigned}},
         "该资讯不存在"},
        {"article id with a path",
         ServiceKey::General,
         {{"ADAPTER", "KVR4113"},
          {"TOKEN", ""},
          {"TYPE", ""},
          {"OBJ_ID", "../n1001"},
          {"SIGNATURE", kSigned}},
         "参数错误：OBJ_ID"},
        {"unknown app",
         ServiceKey::Apps,
         {{"ADAPTER", "KVR3102"}, {"TOKEN", ""}, {"OBJ_ID", "p1"}, {"SIGNATURE", kSigned}},
         "该应用不存在"},
        {"vote neither like nor dislike",
         ServiceKey::General,
         {{"ADAPTER", "KVR4101"}, {"TOKEN", ""}, {"OBJ_ID", "n1001"}, {"TYPE", "C"}, {"SIGNATURE", kSigned}},
         "参数错误：TYPE"},
        {"banner place unknown",
         ServiceKey::General,
         {{"ADAPTER", "KVR4111"}, {"TOKEN", ""}, {"TYPE", "7"}, {"SIGNATURE", kSigned}},
         "参数错误：TYPE"},
        {"news of an unknown category",
         ServiceKey::General,
         {{"ADAPTER", "KVR4105"},
          {"TOKEN", ""},
          {"QUERY_TYPE", "PRE"},
          {"LAST_TIME", ""},
          {"START_POS", "0"},
          {"COUNT", "20"},
          {"CATALOGUE", "体育"},
          {"SIGNATURE", kSigned}},
         "该栏目不存在"},
        {"news paged by a time of another shape",
         ServiceKey::General,
         {{"ADAPTER", "KVR4112"},
          {"TOKEN", ""},
          {"LAST_TIME", "yesterday"},
          {"START_POS", "0"},
          {"COUNT", "20"},
          {"SIGNATURE", kSigned}},
         "参数错误：LAST_TIME"},
        {"empty comment",
         ServiceKey::General,
         {{"ADAPTER", "KVR4103"},
          {"TOKEN", kToken},
          {"OBJ_ID", "n1001"},
          {"CONTENT", " \n "},
          {"SIGNATURE", kSigned}},
         "内容不能为空"},
        {"comment too long",
         ServiceKey::General,
         {{"ADAPTER", "KVR4103"},
          {"TOKEN", kToken},
          {"OBJ_ID", "n1001"},
          {"CONTENT", longText},
          {"SIGNATURE", kSigned}},
         "参数错误：CONTENT"},
        {"comment on an article that takes none",
         ServiceKey::General,
         {{"ADAPTER", "KVR4103"},
          {"TOKEN", kToken},
          {"OBJ_ID", "n1008"},
          {"CONTENT", "好"},
          {"SIGNATURE", kSigned}},
         "该资讯不支持评论"},
        {"rating out of range",
         ServiceKey::Apps,
         {{"ADAPTER", "KVR3101"},
          {"TOKEN", kToken},
          {"OBJ_ID", "p2001"},
          {"SCORE", "11"},
          {"SIGNATURE", kSigned}},
         "参数错误：SCORE"},
        {"sex unknown",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2107"},
          {"TOKEN", kToken},
          {"SEX", "X"},
          {"NICK_NAME", ""},
          {"PROVINCE_NAME", ""},
          {"CITY_NAME", ""},
          {"COUNTY_NAME", ""},
          {"SIGNATURE", kSigned}},
         "参数错误：SEX"},
        {"nick name too long",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2107"},
          {"TOKEN", kToken},
          {"SEX", "M"},
          {"NICK_NAME", std::string(21 * 3, 'a')},
          {"PROVINCE_NAME", ""},
          {"CITY_NAME", ""},
          {"COUNTY_NAME", ""},
          {"SIGNATURE", kSigned}},
         "参数错误：NICK_NAME"},
        {"control characters in a name",
         ServiceKey::Account,
         {{"ADAPTER", "KVR2107"},
          {"TOKEN", kToken},
          {"SEX", "M"},
          {"NICK_NAME", std::string("a\0b", 3)},
          {"PROVINCE_NAME", ""},
          {"CITY_NAME", ""},
          {"COUNTY_NAME", ""},
          {"SIGNATURE", kSigned}},
         "参数错误：NICK_NAME"},
        {"update check with a bad version",
         ServiceKey::Device,
         {{"ADAPTER", "MT1002"}, {"TYPE", "B"}, {"VERSION", "1..0"}, {"SIGNATURE", kSigned}},
         "参数错误：VERSION"},
        {"registration without a device id",
         ServiceKey::Device,
         {{"ADAPTER", "MT1001"}, {"TYPE", "B"}, {"SCREEN", "320,568"}, {"RESOLUTION", "320,568"}},
         ""},
        {"feedback of white space",
         ServiceKey::Account,
         {{"ADAPTER", "KVR7102"}, {"TYPE", "0"}, {"CONTENT", "   "}, {"SIGNATURE", kSigned}},
         "内容不能为空"},
    };
}

// The same fixture shape as the protocol test: environment_ from the base class is built before
// harness_.
class DemoValidationTest : public testsupport::EnvironmentTest {
protected:
    DemoServerHarness harness_{environment_};
};

TEST_F(DemoValidationTest, BadFieldsGetANonZeroStateAndAMessage) {
    // Registration yields the signature that the placeholders become.
    const std::string signature = harness_.registerDevice();
    // A real account, so cases that need a login pass the token check and fail only on the field
    // under test.
    const std::string token = harness_.createAccount("13700000001", "secret-1");
    // Each case is a copy whose fields get the live signature and token.
    for (BadCase bad : badCases()) {  // NOLINT(performance-for-range-copy)
        // Each case's description tags its failures, since every case runs in this one test.
        SCOPED_TRACE(bad.what);
        // Every field is examined, not only SIGNATURE and TOKEN; values equal to neither
        // placeholder stay as written.
        for (auto& [name, value] : bad.fields) {
            value = value == kSigned ? signature : (value == kToken ? token : value);
        }
        // The path comes from the case's service rather than from its operation, so a mismatched
        // pair is sent as written.
        const auto reply = harness_.post(DemoServerHarness::pathOf(bad.service), bad.fields);
        // A missing reply stops the test at that case; the rest are not run.
        ASSERT_TRUE(reply);
        // Any non-zero state passes; which code is used is not checked.
        EXPECT_NE(stateOf(*reply), 0);
        // An empty expected message only requires that some "MSG" is present; otherwise the exact
        // text must match.
        if (bad.message.empty()) {
            EXPECT_FALSE(textOf(*reply, "MSG").empty());
        } else {
            EXPECT_EQ(textOf(*reply, "MSG"), bad.message);
        }
    }
}

// Bodies the form parser must refuse, each sent raw with its own content type instead of being
// built as form fields.
TEST_F(DemoValidationTest, MalformedBodiesGetANonZeroState) {
    const std::string signature = harness_.registerDevice();
    const std::string path = DemoServerHarness::pathOf(ServiceKey::General);
    const std::string form = "application/x-www-form-urlencoded";
    struct Raw {
        const char* what;
        std::string contentType;
        std::string body;
    };
    // Each case breaks a form body in one way. The repeated "ADAPTER" must fail rather than pick
    // either value, and the empty body carries no fields at all.
    const std::vector<Raw> cases = {
        {"JSON instead of a form", "application/json", "{\"ADAPTER\":\"KVR4110\"}"},
        {"a broken escape", form, "ADAPTER=KVR4110&TOKEN=%G1&SIGNATURE=" + signature},
        {"an escape cut short", form, "ADAPTER=KVR4110&SIGNATURE=" + signature + "&TOKEN=%4"},
        {"bytes that are not UTF-8", form, "ADAPTER=KVR4110&TOKEN=%FF%FE&SIGNATURE=" + signature},
        {"a field twice", form, "ADAPTER=KVR4110&ADAPTER=KVR4115&TOKEN=&SIGNATURE=" + signature},
        {"an empty body", form, ""},
    };
    for (const Raw& raw : cases) {
        SCOPED_TRACE(raw.what);
        const auto reply = harness_.rawPost(path, raw.contentType, raw.body);
        // Even a refused body gets HTTP status 200; the failure shows only in the JSON.
        EXPECT_EQ(reply.status, 200);
        // A plain text search: no success state serialised as "STATE" 0 with no space.
        EXPECT_EQ(reply.body.find("\"STATE\":0"), std::string::npos);
        // Each refusal must still carry a "MSG" key.
        EXPECT_NE(reply.body.find("\"MSG\":"), std::string::npos);
    }
    // A body past the limit is refused before it is read.
    EXPECT_EQ(harness_.rawPost(path, form, "ADAPTER=KVR4110&TOKEN=" + std::string(70 * 1024, 'a')).status,
              413);
}

}  // namespace
