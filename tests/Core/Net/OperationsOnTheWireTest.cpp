// Every server operation of the client, written out by hand: its code, the service it goes to,
// whether its wrapper reports failures, its fields with their defaults and its "TOKEN" rule,
// checked against what really reaches the fixture server.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimit.h"

namespace {

using marlevo::ManagerGlobeUntil;
using marlevo::ManagerHttpBase;
using marlevo::OperationId;
using platform::Value;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
using Fields = std::map<std::string, std::string>;

using testsupport::kWaitLimit;

// Form decides which sender carries a row's operation and whether a failed transfer reaches the
// test's failure counter. Device rows go through their own manager methods and are skipped by the
// field-and-token test. The other two forms go through request().
enum class Form {
    Device,          // its own method; failures reach its failure callback
    SuccessOnly,     // the wrapper without a failure callback
    SuccessFailure,  // the wrapper with one
};

// Token gives the expected "TOKEN" field for each login state. After setToken("tok-5"), OrEmpty
// and WhenLoggedIn both expect "tok-5". After userLoginOut, OrEmpty expects "TOKEN" present with
// "", WhenLoggedIn expects no "TOKEN" key, and Never expects none in either state.
enum class Token {
    OrEmpty,       // the token, "" when logged out
    WhenLoggedIn,  // the token, no field when logged out
    Never,
};

// One operation as it must appear on the wire. The expected form is either given or defaults, plus
// "ADAPTER" = code, "SIGNATURE" and the token rule's field. It is compared to the recorded form as
// a whole map, so any field the client adds or drops makes the row fail.
struct Row {
    // Expected in "ADAPTER". It need not be unique: "KVR2108" appears twice, with different ids.
    const char* code;
    // Passed to request() for every row except MT1001 and MT1002, which send() routes to dedicated
    // manager methods.
    OperationId id;
    const char* path;  // the service's path in the test configuration
    Form form;
    Token token;
    // The same map is both passed to the sender and expected back, so each value must go out
    // unchanged, empty strings included.
    Fields given;     // a value for every field the sender sets
    // For example, KVR4118 sent with nothing expects "TYPE" and "ID" both as "". An empty map
    // means only the fields added by the test are expected.
    Fields defaults;  // what goes out when the sender sets nothing (besides "ADAPTER")
};

// The paths the test configuration gives the four services.
constexpr char kGeneral[] = "/svc/general";  // "ADAPTER"
// Each path is "/" followed by the adapter value written into URL_Config.plist in SetUp. A change
// to one must be matched in the other.
constexpr char kDevice[] = "/svc/device";    // "COMMON_ADAPTER"
constexpr char kAccount[] = "/svc/account";  // "KVR_COMMON_ADAPTER"
constexpr char kApps[] = "/svc/apps";        // "KVR_APP_ADAPTER"

// The table is built once on first call, as a function-local static, and returned by reference.
// Its order matters: TheDeviceOperationsSendTheirOwnFields takes at(0) and at(1) as MT1001 and
// MT1002.
const std::vector<Row>& rows() {
    using enum Form;
    using enum Token;
    // The two "KVR2108" rows share a code and a service. KVR2108 is SuccessOnly with OrEmpty,
    // while KVR2108Profile is SuccessFailure with WhenLoggedIn, so they differ in failure
    // reporting and in the token sent when logged out.
    static const std::vector<Row> table = {
        {"MT1001", OperationId::MT1001, kDevice, Device, Never, {}, {}},
        {"MT1002", OperationId::MT1002, kDevice, Device, Never, {}, {}},
        {"KVR2101",
         OperationId::KVR2101,
         kAccount,
         SuccessFailure,
         Never,
         {{"PHONE", "13800000001"}, {"CODE", "123456"}, {"PASSWORD", "pw"}},
         {}},
        {"KVR2102",
         OperationId::KVR2102,
         kAccount,
         SuccessFailure,
         Never,
         {{"PHONE", "13800000001"}, {"PASSWORD", "pw"}},
         {}},
        {"KVR2103",
         OperationId::KVR2103,
         kAccount,
         SuccessFailure,
         Never,
         {{"PHONE", "13800000001"}, {"NEWPWD", "new"}, {"TYPE", "2"}, {"CODE", "123456"}},
         {{"TYPE", "2"}}},
        {"KVR2104",
         OperationId::KVR2104,
         kAccount,
         SuccessFailure,
         Never,
         {{"TYPE", "1"}, {"PHONE", "13800000001"}},
         {}},
        {"KVR2105",
         OperationId::KVR2105,
         kAccount,
         SuccessFailure,
         Never,
         {{"PHONE", "13800000001"}, {"OLDPWD", "old"}, {"NEWPWD", "new"}, {"CODE", "123456"}},
         {}},
        {"KVR2107",
         OperationId::KVR2107,
         kAccount,
         SuccessFailure,
         WhenLoggedIn,
         {{"SEX", "M"},
          {"NICK_NAME", "马"},
          {"PROVINCE_NAME", "浙江"},
          {"CITY_NAME", "杭州"},
          {"COUNTY_NAME", "西湖"}},
         {}},
        {"KVR2108", OperationId::KVR2108, kAccount, SuccessOnly, OrEmpty, {}, {}},
        {"KVR2108", OperationId::KVR2108Profile, kAccount, SuccessFailure, WhenLoggedIn, {}, {}},
        {"KVR2109",
         OperationId::KVR2109,
         kAccount,
         SuccessFailure,
         Never,
         {{"OLDPHONE", "13800000001"}, {"NEWPHONE", "13900000002"}, {"NEWPWD", "pw"}, {"CODE", "123456"}},
         {}},
        {"KVR3101",
         OperationId::KVR3101,
         kApps,
         SuccessFailure,
         OrEmpty,
         {{"OBJ_ID", "31"}, {"CONTENT", "好用"}, {"SCORE", "8"}},
         {}},
        {"KVR3102", OperationId::KVR3102, kApps, SuccessFailure, OrEmpty, {{"OBJ_ID", "31"}}, {}},
        {"KVR3103",
         OperationId::KVR3103,
         kApps,
         SuccessFailure,
         OrEmpty,
         {{"OBJ_ID", "31"}, {"START_POS", "0"}, {"COUNT", "20"}},
         {{"START_POS", "0"}, {"COUNT", "20"}}},
        {"KVR3105",
         OperationId::KVR3105,
         kApps,
         SuccessFailure,
         OrEmpty,
         {{"START_POS", "40"}, {"COUNT", "20"}, {"TYPE", "2"}},
         {{"COUNT", "20"}}},
        {"KVR3106", OperationId::KVR3106, kApps, SuccessFailure, OrEmpty, {{"OBJ_ID", "31"}}, {}},
        {"KVR3107",
         OperationId::KVR3107,
         kApps,
         SuccessFailure,
         OrEmpty,
         {{"APP_NAME", ""},
          {"KEYID", "5"},
          {"KEY", "AREA"},
          {"TRADE_NAME", ""},
          {"START_POS", "0"},
          {"COUNT", "20"}},
         {{"START_POS", "0"}}},
        {"KVR3108", OperationId::KVR3108, kApps, SuccessFailure, OrEmpty, {{"OBJ_ID", ""}}, {}},
        {"KVR3109", OperationId::KVR3109, kApps, SuccessFailure, OrEmpty, {}, {}},
        {"KVR3111", OperationId::KVR3111, kApps, SuccessOnly, OrEmpty, {}, {}},
        {"KVR3112",
         OperationId::KVR3112,
         kApps,
         SuccessFailure,
         WhenLoggedIn,
         {{"OBJ_ID", "31"}, {"TYPE", "A"}},
         {}},
        {"KVR3113",
         OperationId::KVR3113,
         kApps,
         SuccessFailure,
         WhenLoggedIn,
         {{"OBJ_ID", "31"}, {"TYPE", "DOWNLOAD"}},
         {{"TYPE", "DOWNLOAD"}}},
        {"KVR4101",
         OperationId::KVR4101,
         kGeneral,
         SuccessFailure,
         OrEmpty,
         {{"OBJ_ID", "41"}, {"TYPE", "B"}},
         {}},
        {"KVR4103",
         OperationId::KVR4103,
         kGeneral,
         SuccessOnly,
         WhenLoggedIn,
         {{"OBJ_ID", "41"}, {"CONTENT", "评论"}},
         {}},
        {"KVR4105",
         OperationId::KVR4105,
         kGeneral,
         SuccessFailure,
         OrEmpty,
         {{"QUERY_TYPE", "NEXT"},
          {"LAST_TIME", "2026-12-01 08:00:00"},
          {"START_POS", "0"},
          {"COUNT", "20"},
          {"CATALOGUE", "物流"},
          {"TOTAL_COUNT", "35"}},
         {{"START_POS", "0"}, {"COUNT", "20"}}},
        {"KVR4107",
         OperationId::KVR4107,
         kGeneral,
         SuccessFailure,
         OrEmpty,
         {{"OBJ_ID", "41"}, {"START_POS", "10"}, {"COUNT", "10"}},
         {{"COUNT", "10"}}},
        {"KVR4108",
         OperationId::KVR4108,
         kGeneral,
         SuccessFailure,
         WhenLoggedIn,
         {{"OBJ_ID", "41"}, {"TYPE", "A"}},
         {}},
        {"KVR4109",
         OperationId::KVR4109,
         kGeneral,
         SuccessFailure,
         WhenLoggedIn,
         {{"CATALOGUE", "金融"}, {"TYPE", "B"}},
         {}},
        {"KVR4110", OperationId::KVR4110, kGeneral, SuccessFailure, OrEmpty, {}, {}},
        {"KVR4111", OperationId::KVR4111, kGeneral, SuccessOnly, OrEmpty, {{"TYPE", "1"}}, {}},
        {"KVR4112",
         OperationId::KVR4112,
         kGeneral,
         SuccessFailure,
         OrEmpty,
         {{"START_POS", "0"}, {"COUNT", "20"}, {"LAST_TIME", ""}},
         {{"START_POS", "0"}, {"COUNT", "20"}}},
        {"KVR4113",
         OperationId::KVR4113,
         kGeneral,
         SuccessOnly,
         OrEmpty,
         {{"TYPE", ""}, {"OBJ_ID", "41"}},
         {{"TYPE", ""}}},
        {"KVR4115",
         OperationId::KVR4115,
         kGeneral,
         SuccessFailure,
         OrEmpty,
         {{"START_POS", "0"}, {"COUNT", "10"}},
         {{"START_POS", "0"}, {"COUNT", "10"}}},
        {"KVR4116", OperationId::KVR4116, kGeneral, SuccessOnly, OrEmpty, {}, {}},
        {"KVR4117", OperationId::KVR4117, kGeneral, SuccessOnly, OrEmpty, {{"ID", "41"}}, {}},
        {"KVR4118",
         OperationId::KVR4118,
         kGeneral,
         SuccessFailure,
         Never,
         {{"TYPE", "SHARE"}, {"ID", "41"}},
         {{"TYPE", ""}, {"ID", ""}}},
        {"KVR7101", OperationId::KVR7101, kAccount, SuccessOnly, Never, {}, {}},
        {"KVR7102",
         OperationId::KVR7102,
         kAccount,
         SuccessOnly,
         Never,
         {{"TYPE", "0"}, {"CONTENT", "你好"}},
         {{"TYPE", "0"}}},
    };
    return table;
}

// Each test gets a fresh FixtureServer in server_ and uses environment_ from
// testsupport::EnvironmentTest to drive the run loop.
class OperationsOnTheWireTest : public testsupport::EnvironmentTest {
protected:
    // SetUp points the client at this test's server and sets the device and bundle values that the
    // MT1001 and MT1002 forms are checked against.
    void SetUp() override {
        platform::AppEnvironment& environment = platform::AppEnvironment::current();
        const std::filesystem::path folder = environment.home() / "resources";
        std::filesystem::create_directories(folder);
        // ASSERT_TRUE ends SetUp if the file cannot be written, since no request could reach the
        // fixture server without it.
        ASSERT_TRUE(platform::PropertyList::writeFile(
            folder / "URL_Config.plist", Value::dictionary({{"BASEURL", server_.url()},
                                                            {"ADAPTER", "svc/general"},
                                                            {"COMMON_ADAPTER", "svc/device"},
                                                            {"KVR_COMMON_ADAPTER", "svc/account"},
                                                            {"KVR_APP_ADAPTER", "svc/apps"}})));
        environment.setResources(folder);
        // localizedModel is expected as both "BRAND" and "MODEL" in MT1001. The screen width and
        // height become "320,568" in "SCREEN" and "RESOLUTION".
        environment.device().localizedModel = "iPhone";
        environment.device().systemName = "iPhone OS";
        environment.device().systemVersion = "8.4";
        environment.device().screenWidth = 320;
        environment.device().screenHeight = 568;
        // Expected verbatim as MT1001's "UQID".
        environment.device().vendorIdentifier = "5A0C2E6B-0000-4000-8000-000000000001";
        // Expected as MT1001's "TVERSION" and MT1002's "VERSION".
        environment.bundle().version = "2.1.0";
        // The loop is run until idle after the manager's reachability handling starts. Whatever it
        // schedules in response to the simulated Wi-Fi status has then run before the first
        // request.
        platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::ReachableViaWiFi);
        ManagerHttpBase::sharedManager().managerReachability();
        environment_.loop().runUntilIdle();
        // "sig-7" is expected as "SIGNATURE" in every request() form and in MT1002, but not in
        // MT1001.
        ManagerGlobeUntil::sharedManager().setSignature("sig-7");
    }
    // Removes the keychain item "com.rw.app.uuid" after each test, so a value stored during one
    // test is not seen by the next.
    void TearDown() override { marlevo::SaveDataInKeychain::deleteItem("com.rw.app.uuid"); }

    // The request is left default-constructed when the server recorded nothing.
    struct Sent {
        testsupport::RecordedRequest request;
        int successes = 0;
        int failures = 0;
    };

    // Sends the row's operation with the values and waits for its callback (or, for a form that
    // ignores failures, for the request to end).
    Sent send(const Row& row, const Fields& values) {
        // The new request is expected at index before, since the server's count spans the whole
        // test.
        const std::size_t before = server_.requestCount();
        Sent sent;
        ManagerHttpBase& manager = ManagerHttpBase::sharedManager();
        // Both callbacks capture sent by reference. They can only run while the loop is driven
        // inside this function, so the reference stays valid.
        auto success = [&](const ManagerHttpBase::Operation&, const std::optional<Value>&) {
            ++sent.successes;
        };
        auto failure = [&](const ManagerHttpBase::Operation&, const platform::HttpError&) {
            ++sent.failures;
        };
        ManagerHttpBase::Operation operation;
        // The device methods take the failure callback directly and ignore values.
        if (row.id == OperationId::MT1001) {
            operation = manager.rigisterAppSuccess(success, failure);
        } else if (row.id == OperationId::MT1002) {
            operation = manager.rigisterTestingUpdate(success, failure);
        } else {
            // The bool argument is ignored; each call counts as one failure.
            operation = manager.request(row.id, values, success, [&](bool) { ++sent.failures; });
        }
        // A null operation leaves an empty Sent, so the caller's path and form expectations fail
        // instead of dereferencing null.
        EXPECT_NE(operation, nullptr);
        if (operation == nullptr) {
            return sent;
        }
        // Waits on the Finished state rather than a callback, because SuccessOnly forms call
        // nothing on failure. The following runUntilIdle lets callbacks queued after finishing
        // run, so the counts are final.
        environment_.loop().runUntil(
            [&] { return operation->state() == platform::HttpOperation::State::Finished; }, kWaitLimit);
        environment_.loop().runUntilIdle();
        // Exactly one new request per send. The index is read only if one arrived, so at() cannot
        // throw.
        EXPECT_EQ(server_.requestCount(), before + 1);
        if (server_.requestCount() > before) {
            sent.request = server_.requests().at(before);
        }
        return sent;
    }

    FixtureServer server_;
};

// 38 rows carry 37 distinct codes because "KVR2108" appears twice. Adding a row changes both
// counts.
TEST_F(OperationsOnTheWireTest, TheTableHoldsThirtySevenCodes) {
    std::set<std::string> codes;
    for (const Row& row : rows()) {
        codes.insert(row.code);
    }
    EXPECT_EQ(codes.size(), 37u);
    EXPECT_EQ(rows().size(), 38u);  // "KVR2108" from the profile screen and from the others
}

// Every non-device row is sent four times: logged in and out, each with given and with nothing.
// The 200 reply with STATE 0 makes every form call success exactly once.
TEST_F(OperationsOnTheWireTest, EachOperationSendsItsFieldsToItsServiceWithTheTokenByItsRule) {
    server_.setDefaultReply(FixtureReply(200, "text/html", R"({"STATE":0})"));
    // Logged in runs first with "tok-5". userLoginOut then clears the login state for the second
    // pass.
    for (const bool loggedIn : {true, false}) {
        if (loggedIn) {
            ManagerGlobeUntil::sharedManager().setToken("tok-5");
        } else {
            ManagerGlobeUntil::sharedManager().userLoginOut();
        }
        for (const Row& row : rows()) {
            if (row.form == Form::Device) {
                continue;
            }
            for (const bool withValues : {true, false}) {
                SCOPED_TRACE(std::string(row.code) + (loggedIn ? ", logged in" : ", logged out") +
                             (withValues ? ", every field given" : ", nothing given"));
                // Sending an empty map checks that the sender fills in row.defaults itself.
                const Sent sent = send(row, withValues ? row.given : Fields{});
                EXPECT_EQ(sent.request.path, row.path);
                // Example: KVR3103, logged out, nothing given, expects START_POS "0", COUNT "20",
                // ADAPTER "KVR3103", SIGNATURE "sig-7" and TOKEN "". KVR2107 logged out with
                // values expects its five fields, ADAPTER and SIGNATURE, and no TOKEN.
                Fields expected = withValues ? row.given : row.defaults;
                expected["ADAPTER"] = row.code;
                expected["SIGNATURE"] = "sig-7";
                if (row.token == Token::OrEmpty) {
                    expected["TOKEN"] = loggedIn ? "tok-5" : "";
                } else if (row.token == Token::WhenLoggedIn && loggedIn) {
                    expected["TOKEN"] = "tok-5";
                }
                // Whole-map equality, so an extra field such as a stray "TOKEN" fails the row.
                EXPECT_EQ(sent.request.form, expected);
                EXPECT_EQ(sent.successes, 1);
            }
        }
    }
}

// MT1001 carries the device description, with "MIDU" and "OSID" empty, "TYPE" "B", and neither
// "SIGNATURE" nor "TOKEN". MT1002 carries "SIGNATURE" and the bundle version.
TEST_F(OperationsOnTheWireTest, TheDeviceOperationsSendTheirOwnFields) {
    server_.setDefaultReply(FixtureReply(200, "text/html", R"({"STATE":0})"));
    const Row& registration = rows().at(0);
    const Sent first = send(registration, {});
    EXPECT_EQ(first.request.path, "/svc/device");
    EXPECT_EQ(first.request.form, (Fields{{"ADAPTER", "MT1001"},
                                          {"BRAND", "iPhone"},
                                          {"MODEL", "iPhone"},
                                          {"OS", "iPhone OS"},
                                          {"OSVERSION", "8.4"},
                                          {"SCREEN", "320,568"},
                                          {"RESOLUTION", "320,568"},
                                          {"MIDU", ""},
                                          {"UQID", "5A0C2E6B-0000-4000-8000-000000000001"},
                                          {"OSID", ""},
                                          {"TVERSION", "2.1.0"},
                                          {"TYPE", "B"}}));
    const Sent update = send(rows().at(1), {});
    EXPECT_EQ(update.request.path, "/svc/device");
    EXPECT_EQ(update.request.form,
              (Fields{{"ADAPTER", "MT1002"}, {"TYPE", "B"}, {"VERSION", "2.1.0"}, {"SIGNATURE", "sig-7"}}));
}

// A 500 reply makes every row fail, device rows included. Failures are counted once for Device and
// SuccessFailure and never for SuccessOnly. send() still returns for SuccessOnly because it waits
// on the operation's state.
TEST_F(OperationsOnTheWireTest, OnlyTheFormsWithAFailureCallbackReportAFailedRequest) {
    server_.setDefaultReply(FixtureReply(500, "text/html", "{}"));
    ManagerGlobeUntil::sharedManager().setToken("tok-5");
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.code);
        const Sent sent = send(row, row.given);
        EXPECT_EQ(sent.successes, 0);
        EXPECT_EQ(sent.failures, row.form == Form::SuccessOnly ? 0 : 1);
    }
}

// All three cases are SuccessOnly rows in the table. Passed FailureReport::Always, the same 500
// reply must reach their failure callback.
TEST_F(OperationsOnTheWireTest, ASenderThatAlwaysHearsFailuresHearsThemFromAnyOperation) {
    // The favourites and the feedback message are sent by screens that end their loading state or
    // take back a pending row when the transfer fails: they hear failures the wrapper would not report.
    struct Case {
        OperationId id;
        Fields values;
        const char* path;
        Fields sent;  // besides "SIGNATURE"
    };
    // KVR7102 expects no "TOKEN", matching its Never rule. The other two use OrEmpty, so they
    // carry "tok-5" when logged in.
    const std::vector<Case> cases = {
        {OperationId::KVR4116, {}, "/svc/general", {{"ADAPTER", "KVR4116"}, {"TOKEN", "tok-5"}}},
        {OperationId::KVR3111, {}, "/svc/apps", {{"ADAPTER", "KVR3111"}, {"TOKEN", "tok-5"}}},
        {OperationId::KVR7102,
         {{"TYPE", "0"}, {"CONTENT", "你好"}},
         "/svc/account",
         {{"ADAPTER", "KVR7102"}, {"TYPE", "0"}, {"CONTENT", "你好"}}},
    };
    server_.setDefaultReply(FixtureReply(500, "text/html", "{}"));
    ManagerGlobeUntil::sharedManager().setToken("tok-5");
    std::size_t sentCount = 0;
    for (const Case& test : cases) {
        // Every case's sent map has "ADAPTER", so at() does not throw here.
        SCOPED_TRACE(test.sent.at("ADAPTER"));
        int failures = 0;
        int successes = 0;
        const auto operation = ManagerHttpBase::sharedManager().request(
            test.id, test.values, [&](const auto&, const std::optional<Value>&) { ++successes; },
            [&](bool) { ++failures; }, marlevo::FailureReport::Always);
        ASSERT_NE(operation, nullptr);
        // Waits on a callback rather than the state, since Always promises one. If none comes,
        // runUntil stops at kWaitLimit and the following expectations fail.
        environment_.loop().runUntil([&] { return failures + successes > 0; }, kWaitLimit);
        environment_.loop().runUntilIdle();
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(successes, 0);
        // sentCount follows the server's cumulative count across cases. The ASSERT stops the test
        // before at() would read past the recorded requests.
        ASSERT_EQ(server_.requestCount(), sentCount + 1);
        const testsupport::RecordedRequest request = server_.requests().at(sentCount++);
        Fields expected = test.sent;
        expected["SIGNATURE"] = "sig-7";
        EXPECT_EQ(request.form, expected);
        EXPECT_EQ(request.path, test.path);
    }
}

}  // namespace
