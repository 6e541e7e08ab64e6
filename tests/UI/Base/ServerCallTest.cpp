/*
 * Checks ServerCall::send, which posts an operation for a screen and later hands that screen a
 * ReplyOutcome carrying a kind, a record of a requested class, or the raw reply value. The failure
 * policy picks the HUD text, and the failure report decides whether some operations call back on
 * failure at all. Each test sets the fixture server's default reply and sends. It then waits for
 * the server side with waitForReplies and runs the loop until the callback has run. Other cases
 * cover a screen destroyed before its reply, large replies judged off the loop thread, and rows
 * cut to the page the request asked for.
 */
#include "src/UI/Base/ServerCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/ViewController.h"
#include "src/Core/Model/Envelope.h"
#include "src/Core/Model/HomeListModel.h"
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
    // Kinds are appended in arrival order; tests compare the whole vector, so a second callback
    // for one send would fail them.
    std::vector<ReplyKind> kinds;
};

// The thread the test runs the main loop on, and the list items made on it and elsewhere.
std::thread::id loopThread;
// Atomic because NotedItem constructors may run on the judging thread as well as on the loop
// thread.
std::atomic<int> itemsMadeOnLoop{0};
std::atomic<int> itemsMadeElsewhere{0};

// A list item that notes the thread it is made on.
class NotedItem : public marlevo::RecordOf<NotedItem> {
// One text field NAME; the macro is undefined after use so NotedList can define its own FIELDS.
#define FIELDS(FIELD) FIELD(Text, nAME, NAME, "NAME")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
public:
    // Until the large-reply test sets loopThread, it holds a default std::thread::id, which equals
    // no running thread, so items made before then count as made elsewhere.
    NotedItem() {
        ++(std::this_thread::get_id() == loopThread ? itemsMadeOnLoop : itemsMadeElsewhere);
    }
};

class NotedList : public marlevo::Envelope<NotedList, NotedItem> {
#define FIELDS(FIELD)                  \
    FIELD(Text, sTATE, STATE, "STATE") \
    FIELD(Items, dATAS, DATAS, "DATAS")
    MARLEVO_RECORD_FIELDS(FIELDS)
#undef FIELDS
};

// A screen that keeps the list it is handed.
class ListScreen : public platform::ViewController {
public:
    std::vector<ReplyKind> kinds;
    std::shared_ptr<NotedList> list;
    std::shared_ptr<marlevo::HomeListModel> otherClass;
};

class ServerCallTest : public testsupport::ClientFixture {
protected:
    // The screen is pushed and the loop run idle before any send, so it is already on screen when
    // its outcome arrives.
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
    // A status of 500 is a transport failure whatever the body, and the policy picks its text:
    // "连接超时" under ShowRefusalOrTimeout, "请求失败" under ShowRefusalOrFailed. A refusal shows its MSG
    // unless the policy is Silent. A JSON array where an object is expected is Malformed, with no
    // text even under ShowRefusalOrFailed.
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
        // waitForReplies only waits for the server to answer; the callback runs later on the loop,
        // hence runUntil.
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
    // The EvenUnsent policy makes even a call that never left show "请求失败".
    send(screen.get(), FailurePolicy::ShowRefusalOrFailedEvenUnsent);
    // No loop run comes between send and this check: the NotSent outcome is handed over during
    // send itself, and the server sees no request.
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
    // The screen's only owner is gone at the end of the block, so send kept no owning reference to
    // it. The request still reaches the server, but the refusal is neither handed over nor shown,
    // though the policy would show it.
    EXPECT_TRUE(gone.expired());
    ASSERT_TRUE(waitForReplies());
    EXPECT_EQ(server_.requestCount(), 1u);
    EXPECT_EQ(hudText(), "");
}

TEST_F(ServerCallTest, ASenderThatHearsFailuresAlwaysHearsThemFromASuccessOnlyOperation) {
    server_.setDefaultReply(testsupport::FixtureReply(500, "text/html", "{}"));
    // The banners ("KVR4111") are sent with the wrapper that ignores failures.
    auto screen = pushedScreen();
    // The first send uses the default ByRow report and the second Always, and both get the same
    // 500; only the Always send calls back, so the kinds hold one TransportFailed.
    ServerCall::send(
        screen.get(), OperationId::KVR4111, {{"TYPE", "0"}}, FailurePolicy::Silent,
        [](CallingScreen& self, const ReplyOutcome& outcome) { self.kinds.push_back(outcome.kind()); });
    ServerCall::send(
        screen.get(), OperationId::KVR4111, {{"TYPE", "0"}}, FailurePolicy::Silent,
        [](CallingScreen& self, const ReplyOutcome& outcome) { self.kinds.push_back(outcome.kind()); },
        FailureReport::Always);
    ASSERT_TRUE(waitForReplies());
    ASSERT_TRUE(runUntil([&] { return !screen->kinds.empty(); }));
    // Idling once more after the first callback gives any late second callback its chance before
    // the single-entry check.
    environment_.loop().runUntilIdle();
    EXPECT_EQ(screen->kinds, std::vector<ReplyKind>{ReplyKind::TransportFailed});
    const auto sent = this->sent("KVR4111");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].form,
              (std::map<std::string, std::string>{
                  {"ADAPTER", "KVR4111"}, {"SIGNATURE", "sig-1"}, {"TOKEN", ""}, {"TYPE", "0"}}));
}

TEST_F(ServerCallTest, ARecordAskedForIsMadeWhereTheReplyIsJudgedAwayFromTheLoopWhenLarge) {
    // 4,000 items of about 90 bytes: a reply over 256 KiB, judged on the judging thread.
    std::string body = R"({"STATE":0,"MSG":"成功","DATAS":[)";
    for (int i = 0; i < 4000; ++i) {
        body += (i ? "," : "") + std::string(R"({"NAME":"应用)") + std::to_string(i) +
                R"(","DESC":"面向大宗商品交易的一站式服务平台，行情与下单"})";
    }
    body += "]}";
    // Guards the premise: the body must pass 256 KiB for the first case to take the off-loop path.
    ASSERT_GT(body.size(), 256u * 1024u);
    struct Case {
        const char* name;
        std::string body;
        ReplyKind kind;
        std::size_t items;      // items of the record handed over
        int madeOnLoop;         // items made on the loop's thread
        const char* firstName;  // "" when no record
    };
    // madeOnLoop counts items built on the test's own thread: 0 of 4000 for the large reply, all
    // of them for the small ones. The single-item case sends DATAS as an object and STATE as the
    // string "0" and still yields a one-item list. A refusal builds no items though its DATAS
    // holds one.
    const std::vector<Case> cases = {
        {"large list", body, ReplyKind::Accepted, 4000, 0, "应用0"},
        // Small replies are judged in place, on the loop's thread.
        {"small list", R"({"STATE":0,"DATAS":[{"NAME":"甲"},{"NAME":"乙"}]})", ReplyKind::Accepted, 2, 2,
         "甲"},
        {"single item", R"({"STATE":"0","DATAS":{"NAME":"丙"}})", ReplyKind::Accepted, 1, 1, "丙"},
        {"refused", R"({"STATE":1,"MSG":"不在服务时间","DATAS":[{"NAME":"丁"}]})", ReplyKind::Refused, 0, 0,
         ""},
        {"malformed", R"([{"NAME":"戊"}])", ReplyKind::Malformed, 0, 0, ""},
    };
    loopThread = std::this_thread::get_id();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        itemsMadeOnLoop = 0;
        itemsMadeElsewhere = 0;
        server_.setDefaultReply(json(test.body));
        auto screen = platform::ViewController::make<ListScreen>();
        navigation_->pushViewController(screen, false);
        environment_.loop().runUntilIdle();
        // The favourites ("KVR4116") ask for no page, so all 4,000 rows are kept.
        ServerCall::send<NotedList>(screen.get(), OperationId::KVR4116, {}, FailurePolicy::Silent,
                                    [](ListScreen& self, const ReplyOutcome& outcome) {
                                        self.kinds.push_back(outcome.kind());
                                        self.list = outcome.record<NotedList>();
                                        self.otherClass = outcome.record<marlevo::HomeListModel>();
                                    });
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(runUntil([&] { return !screen->kinds.empty(); }));
        EXPECT_EQ(screen->kinds, std::vector<ReplyKind>{test.kind});
        EXPECT_EQ(itemsMadeOnLoop.load(), test.madeOnLoop);
        // The total shows no item is built twice or built and thrown away: refused and malformed
        // replies make none.
        EXPECT_EQ(itemsMadeOnLoop.load() + itemsMadeElsewhere.load(), static_cast<int>(test.items));
        // The record handed over is of the class asked for at the send, and of no other.
        EXPECT_EQ(screen->otherClass, nullptr);
        if (*test.firstName == '\0') {
            EXPECT_EQ(screen->list, nullptr);
        } else {
            ASSERT_NE(screen->list, nullptr);
            ASSERT_EQ(screen->list->dATAS().size(), test.items);
            EXPECT_EQ(screen->list->dATAS().front()->nAME(), test.firstName);
            // STATE reads "0" in every record case, including those whose reply gave STATE as the
            // number 0.
            EXPECT_EQ(screen->list->sTATE(), "0");
        }
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

// A list reply keeps no more rows than its request asked for ("COUNT"), or 10,000 when the request
// asks for no page; the rows past that are dropped with one log line, whether the reply is made a
// record or read as a value.
TEST_F(ServerCallTest, RowsPastWhatTheRequestAskedForAreDroppedWithALogLine) {
    struct Case {
        const char* name;
        OperationId operation;
        platform::FormFields values;
        bool asRecord;  // made a record where judged, else read as a value
        int rowsSent;
        std::size_t rowsKept;
        const char* logLine;  // "" none
    };
    // Worked numbers: KVR4115 asks COUNT 10 and gets 12, so 10 are kept and one line is logged,
    // while an exact page of 10 logs nothing. KVR4112 sends no COUNT yet is cut at 20. With no
    // page, 10003 rows become 10000, and 9999 stay whole with no line.
    const std::vector<Case> cases = {
        {"home feed, COUNT 10",
         OperationId::KVR4115,
         {{"START_POS", "0"}, {"COUNT", "10"}},
         true,
         12,
         10,
         "KVR4115 reply brought 12 rows, 10 asked for: the rows past 10 are dropped"},
        {"home feed, a full page",
         OperationId::KVR4115,
         {{"START_POS", "0"}, {"COUNT", "10"}},
         true,
         10,
         10,
         ""},
        {"news, COUNT 20 by default",
         OperationId::KVR4112,
         {{"LAST_TIME", ""}},
         true,
         21,
         20,
         "KVR4112 reply brought 21 rows, 20 asked for: the rows past 20 are dropped"},
        {"comments as a value, COUNT 10",
         OperationId::KVR4107,
         {{"OBJ_ID", "n1"}, {"START_POS", "10"}, {"COUNT", "10"}},
         false,
         13,
         10,
         "KVR4107 reply brought 13 rows, 10 asked for: the rows past 10 are dropped"},
        {"favourites, no page",
         OperationId::KVR4116,
         {},
         true,
         10003,
         10000,
         "KVR4116 reply brought 10003 rows, 10000 asked for: the rows past 10000 are dropped"},
        {"banners as a value, no page",
         OperationId::KVR4111,
         {{"TYPE", "1"}},
         false,
         10001,
         10000,
         "KVR4111 reply brought 10001 rows, 10000 asked for: the rows past 10000 are dropped"},
        {"categories, within the limit", OperationId::KVR4110, {}, true, 9999, 9999, ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // TOTAL_COUNT says "1" whatever the row count, and the value case checks it comes through
        // unchanged, so the cut follows the request, not this field.
        std::string body = R"({"STATE":0,"TOTAL_COUNT":"1","DATAS":[)";
        for (int i = 0; i < test.rowsSent; ++i) {
            body += (i ? "," : "") + std::string(R"({"NAME":"行)") + std::to_string(i) + R"("})";
        }
        server_.setDefaultReply(json(body + "]}"));
        // Captures log lines for this case only, from before the send, so the drop line written
        // while the reply is judged is caught.
        platform::LogCapture log;
        auto screen = platform::ViewController::make<ListScreen>();
        navigation_->pushViewController(screen, false);
        environment_.loop().runUntilIdle();
        std::vector<std::string> names;
        // Both paths run keep, and the count check below needs it to find exactly the kept rows
        // through record<NotedList>() on each.
        const auto keep = [&names](const ReplyOutcome& outcome) {
            if (const auto list = outcome.record<NotedList>()) {
                for (const auto& item : list->dATAS()) {
                    names.push_back(item->nAME().value_or("?"));
                }
            }
        };
        bool handed = false;
        if (test.asRecord) {
            ServerCall::send<NotedList>(screen.get(), test.operation, test.values, FailurePolicy::Silent,
                                        [&](ListScreen&, const ReplyOutcome& outcome) {
                                            handed = true;
                                            keep(outcome);
                                        });
        } else {
            ServerCall::send(screen.get(), test.operation, test.values, FailurePolicy::Silent,
                             [&](ListScreen&, const ReplyOutcome& outcome) {
                                 handed = true;
                                 EXPECT_EQ(outcome.reply()["DATAS"].size(), test.rowsKept);
                                 EXPECT_EQ(outcome.reply()["TOTAL_COUNT"], platform::Value("1"));
                                 keep(outcome);
                             });
        }
        ASSERT_TRUE(waitForReplies());
        ASSERT_TRUE(runUntil([&] { return handed; }));
        ASSERT_EQ(names.size(), test.rowsKept);
        EXPECT_EQ(names.front(), "行0");
        // First and last names show the kept rows are the leading ones: 12 sent and 10 kept gives
        // 行0 through 行9.
        EXPECT_EQ(names.back(), "行" + std::to_string(test.rowsKept - 1));
        std::vector<std::string> dropped;
        for (const std::string& line : log.lines()) {
            if (line.find("rows past") != std::string::npos) {
                dropped.push_back(line);
            }
        }
        if (*test.logLine == '\0') {
            // gtest streams the message only when the check fails, that is when dropped holds a
            // line to print.
            EXPECT_TRUE(dropped.empty()) << dropped.front();
        } else {
            ASSERT_EQ(dropped.size(), 1u);
            EXPECT_NE(dropped.front().find(test.logLine), std::string::npos) << dropped.front();
        }
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
}

}  // namespace
