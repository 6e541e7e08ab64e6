#include "src/UI/Base/ServerCall.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Reachability.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/ViewController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "tests/support/ClientFixture.h"

namespace {

using marlevo::FailurePolicy;
using marlevo::FailureReport;
using marlevo::OperationId;
using marlevo::ReplyKind;
using marlevo::ReplyOutcome;
using marlevo::ServerCall;

// A screen that only records the outcomes it is handed.
class CallingScreen : public platform::ViewController {
public:
    std::vector<ReplyKind> kinds;
};

class ServerCallTest : public testsupport::ClientFixture {
protected:
    std::shared_ptr<CallingScreen> pushedScreen() {
        auto screen = platform::ViewController::make<CallingScreen>();
        navigation_->pushViewController(screen, false);
        environment_.loop().runUntilIdle();
        return screen;
    }

    static void send(CallingScreen* screen, FailurePolicy policy,
                     FailureReport report = FailureReport::ByRow) {
        ServerCall::send(
            screen, OperationId::KVR4110, {}, policy,
            [](CallingScreen& self, const ReplyOutcome& outcome) { self.kinds.push_back(outcome.kind()); },
            report);
    }
};

TEST_F(ServerCallTest, TheOutcomeReachesTheScreenWithThePolicysTextShownInItsView) {
    struct Case {
        const char* name;
        int status;
        const char* body;
        FailurePolicy policy;
        ReplyKind kind;
        const char* shown;  // the HUD's text afterwards ("" none)
    };
    const std::vector<Case> cases = {
        {"accepted", 200, R"({"STATE":0,"DATAS":[]})", FailurePolicy::ShowRefusalOrTimeout,
         ReplyKind::Accepted, ""},
        {"refused", 200, R"({"STATE":1,"MSG":"不在服务时间"})", FailurePolicy::ShowRefusal,
         ReplyKind::Refused, "不在服务时间"},
        {"refused, silent", 200, R"({"STATE":1,"MSG":"不在服务时间"})", FailurePolicy::Silent,
         ReplyKind::Refused, ""},
        {"malformed", 200, R"([1,2])", FailurePolicy::ShowRefusalOrFailed, ReplyKind::Malformed, ""},
        {"transport failure", 500, "{}", FailurePolicy::ShowRefusalOrTimeout, ReplyKind::TransportFailed,
         "连接超时"},
        {"transport failure, failed", 500, "{}", FailurePolicy::ShowRefusalOrFailed,
         ReplyKind::TransportFailed, "请求失败"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The text HUD of the case before has gone.
        environment_.advance(10);
        ASSERT_EQ(hudText(), "");
        server_.setDefaultReply(testsupport::FixtureReply(test.status, "text/html", test.body));
        auto screen = pushedScreen();
        send(screen.get(), test.policy);
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(runUntil([&] { return !screen->kinds.empty(); }));
        EXPECT_EQ(screen->kinds, std::vector<ReplyKind>{test.kind});
        EXPECT_EQ(hudText(), test.shown);
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(ServerCallTest, NothingSentIsHandedOverAtOnce) {
    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::NotReachable);
    environment_.loop().runUntilIdle();
    auto screen = pushedScreen();
    send(screen.get(), FailurePolicy::ShowRefusalOrFailedEvenUnsent);
    EXPECT_EQ(screen->kinds, std::vector<ReplyKind>{ReplyKind::NotSent});
    EXPECT_EQ(hudText(), "请求失败");
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(ServerCallTest, AnOutcomeForAScreenThatIsGoneIsDropped) {
    server_.setDefaultReply(json(R"({"STATE":1,"MSG":"不在服务时间"})"));
    std::weak_ptr<CallingScreen> gone;
    {
        auto screen = platform::ViewController::make<CallingScreen>();
        gone = screen;
        send(screen.get(), FailurePolicy::ShowRefusal);
    }
    EXPECT_TRUE(gone.expired());
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(server_.requestCount(), 1u);
    EXPECT_EQ(hudText(), "");
}

TEST_F(ServerCallTest, ASenderThatHearsFailuresAlwaysHearsThemFromASuccessOnlyOperation) {
    server_.setDefaultReply(testsupport::FixtureReply(500, "text/html", "{}"));
    // The banners ("KVR4111") are sent with the wrapper that ignores failures.
    auto screen = pushedScreen();
    ServerCall::send(
        screen.get(), OperationId::KVR4111, {{"TYPE", "0"}}, FailurePolicy::Silent,
        [](CallingScreen& self, const ReplyOutcome& outcome) { self.kinds.push_back(outcome.kind()); });
    ServerCall::send(
        screen.get(), OperationId::KVR4111, {{"TYPE", "0"}}, FailurePolicy::Silent,
        [](CallingScreen& self, const ReplyOutcome& outcome) { self.kinds.push_back(outcome.kind()); },
        FailureReport::Always);
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(runUntil([&] { return !screen->kinds.empty(); }));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(screen->kinds, std::vector<ReplyKind>{ReplyKind::TransportFailed});
    const auto sent = this->sent("KVR4111");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].form,
              (std::map<std::string, std::string>{
                  {"ADAPTER", "KVR4111"}, {"SIGNATURE", "sig-1"}, {"TOKEN", ""}, {"TYPE", "0"}}));
}

}  // namespace
