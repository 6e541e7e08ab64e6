/*
 * Checks the ServerOperation catalogue. table() must hold one row per OperationId in enumeration
 * order, and each code family must map to its service and config key. Each token rule must cover
 * an exact set of codes. request() must build a form only from fields the operation knows and fill
 * defaults for the ones the caller left out.
 */
#include "src/Core/Net/ServerOperation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/foundation/Log.h"
#include "src/Protocol/ProtocolConstants.h"

using marlevo::OperationId;
using marlevo::ServerOperation;
using marlevo::ServiceKey;
using marlevo::TokenRule;
using marlevo::WrapperForm;
using platform::FormFields;

namespace {

// Collects codes into a set, so a code listed on two rows appears once. KVR2108 shows up under two
// different rules below.
std::set<std::string> codesWith(TokenRule rule) {
    std::set<std::string> codes;
    for (const ServerOperation& operation : ServerOperation::table()) {
        if (operation.token == rule) {
            codes.insert(operation.code);
        }
    }
    return codes;
}

TEST(ServerOperationTest, TheCatalogueHoldsEachOfTheThirtySevenCodesInEnumerationOrder) {
    const auto& table = ServerOperation::table();
    std::set<std::string> codes;
    for (std::size_t row = 0; row < table.size(); ++row) {
        // A row's index equals its numeric id, so an OperationId can be used directly as an index
        // into table().
        EXPECT_EQ(static_cast<std::size_t>(table[row].id), row) << table[row].code;
        codes.insert(table[row].code);
    }
    EXPECT_EQ(codes.size(), 37u);
    EXPECT_EQ(table.size(), 38u);  // KVR2108 twice: profile screen and the others
}

TEST(ServerOperationTest, ServicesFollowTheCodeFamilies) {
    for (const ServerOperation& operation : ServerOperation::table()) {
        const std::string code = operation.code;
        SCOPED_TRACE(code);
        // MT codes must also use the OwnMethod wrapper. The wrapper of the other families is not
        // checked here.
        if (code.starts_with("MT")) {
            EXPECT_EQ(operation.service, ServiceKey::Device);
            EXPECT_EQ(operation.wrapper, WrapperForm::OwnMethod);
        } else if (code.starts_with("KVR21") || code.starts_with("KVR71")) {
            EXPECT_EQ(operation.service, ServiceKey::Account);
        } else if (code.starts_with("KVR31")) {
            EXPECT_EQ(operation.service, ServiceKey::Apps);
        } else {
            // Any code outside the MT, KVR21, KVR71 and KVR31 families must be KVR41.
            EXPECT_TRUE(code.starts_with("KVR41"));
            EXPECT_EQ(operation.service, ServiceKey::General);
        }
    }
    EXPECT_STREQ(ServerOperation::configKey(ServiceKey::General), "ADAPTER");
    EXPECT_STREQ(ServerOperation::configKey(ServiceKey::Device), "COMMON_ADAPTER");
    EXPECT_STREQ(ServerOperation::configKey(ServiceKey::Account), "KVR_COMMON_ADAPTER");
    EXPECT_STREQ(ServerOperation::configKey(ServiceKey::Apps), "KVR_APP_ADAPTER");
}

// The three sets hold 7 + 11 + 20 = 38 code and rule pairs, one for each of the 38 rows. KVR2108's
// two rows fall under different rules, so no row has any rule other than these three.
TEST(ServerOperationTest, TheTokenRulesCoverExactlyTheirCodes) {
    EXPECT_EQ(
        codesWith(TokenRule::TokenWhenLoggedIn),
        (std::set<std::string>{"KVR2107", "KVR2108", "KVR3112", "KVR3113", "KVR4103", "KVR4108", "KVR4109"}));
    EXPECT_EQ(codesWith(TokenRule::None),
              (std::set<std::string>{"MT1001", "MT1002", "KVR2101", "KVR2102", "KVR2103", "KVR2104",
                                     "KVR2105", "KVR2109", "KVR4118", "KVR7101", "KVR7102"}));
    EXPECT_EQ(
        codesWith(TokenRule::TokenOrEmpty),
        (std::set<std::string>{"KVR2108", "KVR3101", "KVR3102", "KVR3103", "KVR3105", "KVR3106", "KVR3107",
                               "KVR3108", "KVR3109", "KVR3111", "KVR4101", "KVR4105", "KVR4107", "KVR4110",
                               "KVR4111", "KVR4112", "KVR4113", "KVR4115", "KVR4116", "KVR4117"}));
}

TEST(ServerOperationTest, AValueForAFieldTheOperationDoesNotHaveSendsNothing) {
    // Captures the log so the test can check what request() writes when it refuses a field.
    platform::LogCapture log;
    // KVR4115 has no PASSWORD field, so the whole request is refused with nullopt. The log names
    // the operation and the field but must never contain the value.
    EXPECT_EQ(ServerOperation::request(OperationId::KVR4115, {{"PASSWORD", "secret-value"}}, std::nullopt),
              std::nullopt);
    // Even an operation whose rule is TokenOrEmpty rejects TOKEN among the caller's fields. The
    // token reaches the form only through the third argument, as the next test shows.
    EXPECT_EQ(ServerOperation::request(OperationId::KVR4115, {{"TOKEN", "t"}}, std::nullopt), std::nullopt);
    EXPECT_EQ(ServerOperation::request(OperationId::KVR2102, {{"SIGNATURE", "s"}}, std::nullopt),
              std::nullopt);
    EXPECT_TRUE(log.contains("KVR4115 has no field PASSWORD"));
    EXPECT_FALSE(log.contains("secret-value"));
}

TEST(ServerOperationTest, DefaultsFillOnlyWhatTheSenderLeftOut) {
    // Worked example for KVR3107 with no token. COUNT 5 and an empty APP_NAME stay as given, and
    // the empty value is not replaced by a default. START_POS defaults to "0", TOKEN becomes ""
    // and ADAPTER carries the code.
    EXPECT_EQ(
        ServerOperation::request(OperationId::KVR3107, {{"COUNT", "5"}, {"APP_NAME", ""}}, std::nullopt),
        (FormFields{
            {"ADAPTER", "KVR3107"}, {"APP_NAME", ""}, {"COUNT", "5"}, {"START_POS", "0"}, {"TOKEN", ""}}));
    // For KVR4107, the given START_POS "10" is kept, COUNT takes its default "10", and TOKEN comes
    // from the "tk" argument.
    EXPECT_EQ(
        ServerOperation::request(OperationId::KVR4107, {{"OBJ_ID", "9"}, {"START_POS", "10"}}, "tk"),
        (FormFields{
            {"ADAPTER", "KVR4107"}, {"COUNT", "10"}, {"OBJ_ID", "9"}, {"START_POS", "10"}, {"TOKEN", "tk"}}));
}

}  // namespace
