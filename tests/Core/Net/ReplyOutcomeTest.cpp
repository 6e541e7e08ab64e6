/*
 * Checks how ReplyOutcome sorts a server reply into a ReplyKind, which text each FailurePolicy
 * puts on screen for it, and that only an accepted reply gives a parsed record. One shared table
 * of ten inputs feeds both tests. outcomeOf sends each input down one of three paths: judge with
 * parsed JSON, judge with no body, or withoutReply. The first test pairs the inputs row by row
 * with a table of expected results, and the second reads the first row back as an AdModel.
 */
#include "src/Core/Net/ReplyOutcome.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "src/Core/Model/AdModel.h"

namespace {

using marlevo::AdModel;
using marlevo::FailurePolicy;
using marlevo::ReplyKind;
using marlevo::ReplyOutcome;

// What comes back: a reply text (JSON) or none, or no reply at all (transport failure, not sent).
struct Input {
    // Must equal the `input` column of the same row in the expected table, because the first test
    // matches the two tables by index and asserts the names agree.
    const char* name;
    std::optional<const char*> json;  // a reply that came; nullopt with `none` for no reply
    ReplyKind none;                   // the kind when no reply came
};

// Built once on first call and shared by both tests, so row order matters: the second test reads
// the first row, "state 0", as an AdModel.
const std::vector<Input>& inputs() {
    static const std::vector<Input> table = {
        {"state 0", R"({"STATE":0,"MSG":"ok","DATAS":[{"OBJ_ID":"a1"}]})", ReplyKind::Accepted},
        {"state \"0\"", R"({"STATE":"0","DATAS":[]})", ReplyKind::Accepted},
        {"state 1 with MSG", R"({"STATE":1,"MSG":"账号不存在"})", ReplyKind::Refused},
        {"state 1 without MSG", R"({"STATE":1})", ReplyKind::Refused},
        {"state unreadable", R"({"STATE":"x","MSG":7})", ReplyKind::Refused},
        {"array", R"([{"STATE":0}])", ReplyKind::Malformed},
        {"text", R"("STATE")", ReplyKind::Malformed},
        {"no body", std::nullopt, ReplyKind::Malformed},
        {"transport failure", std::nullopt, ReplyKind::TransportFailed},
        {"not sent", std::nullopt, ReplyKind::NotSent},
    };
    return table;
}

// "no body", "transport failure" and "not sent" all have no JSON, and `none` picks the path.
// Malformed means a reply came with no body and goes to judge with nullopt. The other kinds go to
// withoutReply.
ReplyOutcome outcomeOf(const Input& input, FailurePolicy policy) {
    if (input.json) {
        // The parsed value goes to judge whatever its shape. The "array" and "text" rows show that
        // a value which is not a dictionary comes out Malformed.
        return ReplyOutcome::judge(platform::Json::parse(*input.json), policy);
    }
    if (input.none == ReplyKind::Malformed) {
        return ReplyOutcome::judge(std::nullopt, policy);
    }
    return ReplyOutcome::withoutReply(input.none, policy);
}

TEST(ReplyOutcomeTest, EachPolicyShowsWhatItsScreenShowsForEachKindOfReply) {
    // Per policy: Silent, ShowRefusal, ShowNonEmptyRefusal, ShowRefusalOrTimeout, ShowRefusalOrFailed,
    // ShowRefusalElseFailed, ShowRefusalOrFailedEvenUnsent, ShowRefusalElseFailedEvenUnsent.
    using Shown = std::optional<std::string>;
    struct Expected {
        const char* input;
        ReplyKind kind;
        std::vector<Shown> shown;
    };
    // An empty optional means nothing is shown, which differs from "". For example, "state 1
    // without MSG" shows "" under ShowRefusal but nothing under ShowNonEmptyRefusal.
    const Shown none;
    // A string STATE "0" counts as Accepted like 0. A STATE of "x" still counts as Refused, and
    // its numeric MSG 7 is shown as the text "7".
    const std::vector<Expected> table = {
        {"state 0", ReplyKind::Accepted, {none, none, none, none, none, none, none, none}},
        {"state \"0\"", ReplyKind::Accepted, {none, none, none, none, none, none, none, none}},
        {"state 1 with MSG",
         ReplyKind::Refused,
         {none, "账号不存在", "账号不存在", "账号不存在", "账号不存在", "账号不存在", "账号不存在",
          "账号不存在"}},
        {"state 1 without MSG", ReplyKind::Refused, {none, "", none, "", "", "请求失败", "", "请求失败"}},
        {"state unreadable", ReplyKind::Refused, {none, "7", "7", "7", "7", "7", "7", "7"}},
        {"array", ReplyKind::Malformed, {none, none, none, none, none, none, none, none}},
        {"text", ReplyKind::Malformed, {none, none, none, none, none, none, none, none}},
        {"no body", ReplyKind::Malformed, {none, none, none, none, none, none, none, none}},
        {"transport failure",
         ReplyKind::TransportFailed,
         {none, none, none, "连接超时", "请求失败", "请求失败", "请求失败", "请求失败"}},
        {"not sent", ReplyKind::NotSent, {none, none, none, none, none, none, "请求失败", "请求失败"}},
    };
    const std::vector<FailurePolicy> policies = {
        FailurePolicy::Silent,
        FailurePolicy::ShowRefusal,
        FailurePolicy::ShowNonEmptyRefusal,
        FailurePolicy::ShowRefusalOrTimeout,
        FailurePolicy::ShowRefusalOrFailed,
        FailurePolicy::ShowRefusalElseFailed,
        FailurePolicy::ShowRefusalOrFailedEvenUnsent,
        FailurePolicy::ShowRefusalElseFailedEvenUnsent,
    };
    // Stops the two tables from drifting apart in length. The name check below catches rows that
    // are out of order.
    ASSERT_EQ(table.size(), inputs().size());
    for (std::size_t row = 0; row < table.size(); ++row) {
        const Input& input = inputs()[row];
        const Expected& expected = table[row];
        ASSERT_STREQ(input.name, expected.input);
        ASSERT_EQ(expected.shown.size(), policies.size());
        for (std::size_t policy = 0; policy < policies.size(); ++policy) {
            // The policy is traced as its index in the `policies` list, which follows the column
            // order of `shown`.
            SCOPED_TRACE(std::string(input.name) + ", policy " + std::to_string(policy));
            const ReplyOutcome outcome = outcomeOf(input, policies[policy]);
            EXPECT_EQ(outcome.kind(), expected.kind);
            EXPECT_EQ(outcome.accepted(), expected.kind == ReplyKind::Accepted);
            EXPECT_EQ(outcome.shownText(), expected.shown[policy]);
        }
    }
}

TEST(ReplyOutcomeTest, OnlyAnAcceptedReplyGivesItsRecord) {
    for (const Input& input : inputs()) {
        SCOPED_TRACE(input.name);
        const ReplyOutcome outcome = outcomeOf(input, FailurePolicy::ShowRefusal);
        const auto record = outcome.record<AdModel>();
        // For every input, the record is non-null exactly when the kind is Accepted. The policy
        // makes no difference here.
        EXPECT_EQ(record != nullptr, outcome.kind() == ReplyKind::Accepted);
        // The reply object stays readable for a refusal; anything that is not an object is not kept.
        EXPECT_EQ(outcome.reply().isDictionary(),
                  outcome.kind() == ReplyKind::Accepted || outcome.kind() == ReplyKind::Refused);
    }
    // The first input's DATAS holds one object with OBJ_ID "a1". Silent is used to show that the
    // record does not depend on the policy.
    const auto ads = outcomeOf(inputs().front(), FailurePolicy::Silent).record<AdModel>();
    ASSERT_NE(ads, nullptr);
    ASSERT_EQ(ads->dATAS().size(), 1u);
    EXPECT_EQ(ads->dATAS().front()->oBJID(), std::optional<std::string>("a1"));
}

}  // namespace
