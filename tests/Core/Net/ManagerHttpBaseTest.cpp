/*
 * Exercises the shared HTTP manager end to end against a local fixture server, and its static
 * reply helpers on their own. Fixture tests write a URL_Config.plist naming the server and service
 * paths, start reachability and let its first report arrive on the run loop, and set a signature
 * (sometimes a token) in the shared state. They then call a request method and run the loop until
 * a callback fires or the operation finishes, and check the path, form and body the server
 * recorded. Without a signature, or before the first reachability report, the wrappers send
 * nothing, so the order goOnline, setSignature, request matters.
 */
#include "src/Core/Net/ManagerHttpBase.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestQueue.h"
#include "platform/security/Keychain.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/SaveDataInKeychain.h"
#include "src/Protocol/ProtocolConstants.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitLimit.h"

using marlevo::ManagerGlobeUntil;
using marlevo::ManagerHttpBase;
using marlevo::OperationId;
using marlevo::SaveDataInKeychain;
using platform::FormFields;
using platform::HttpError;
using platform::HttpOperation;
using platform::LogCapture;
using platform::Reachability;
using platform::ReachabilityStatus;
using platform::Value;
using testsupport::FixtureReply;
using testsupport::FixtureServer;
using testsupport::RecordedRequest;
using testsupport::TestEnvironment;
namespace protocol = marlevo::protocol;

namespace {

using testsupport::kWaitLimit;
// Long enough for a wrongly sent request to reach the server; each check that nothing was sent
// waits this long.
constexpr double kQuiet = 0.5;  // seconds of real time in which nothing may arrive

// Config keys mapped to the service paths the server answers on; tests that drop a key or move a
// path pass their own map to writeConfig.
const std::map<std::string, std::string> kPaths = {
    {"ADAPTER", "mobile/adapter"},
    {"COMMON_ADAPTER", "mobile/common"},
    {"KVR_COMMON_ADAPTER", "mobile/kvrcommon"},
    {"KVR_APP_ADAPTER", "mobile/kvrapp"},
};

// Points the environment at a URL_Config.plist of its own.
void writeConfig(const std::string& base, const std::map<std::string, std::string>& paths) {
    // Rewriting this file mid-test moves later requests, as PathsAreReadAnewForEveryRequest shows.
    platform::AppEnvironment& environment = platform::AppEnvironment::current();
    const auto folder = environment.home() / "resources";
    std::filesystem::create_directories(folder);
    // Keys left out of paths are absent from the plist, which is how a missing service is set up.
    Value config = Value::dictionary({{"BASEURL", base}});
    for (const auto& [key, path] : paths) {
        config.set(key, path);
    }
    // On a failed write this ASSERT returns from the helper before setResources, leaving the
    // environment on its previous resources.
    ASSERT_TRUE(platform::PropertyList::writeFile(folder / "URL_Config.plist", config));
    environment.setResources(folder);
}

// What the callbacks of one request saw.
struct Outcome {
    int successes = 0;
    std::vector<bool> flags;  // the wrappers' failure callbacks
    int failures = 0;         // the device requests' failure callbacks
    // The last reply handed to the success callback; an empty text/html body arrives as nullopt.
    std::optional<Value> value;
    // The reason passed by the latest device-request failure.
    HttpError error;

    // Callbacks of every kind are summed, so waitForCall returns on whichever fires first.
    int calls() const { return successes + static_cast<int>(flags.size()) + failures; }
    // Each callback captures this Outcome, so it must stay alive until the request has ended; the
    // tests keep it on the stack and wait before leaving scope.
    ManagerHttpBase::Success success() {
        return [this](const std::shared_ptr<HttpOperation>&, const std::optional<Value>& reply) {
            ++successes;
            value = reply;
        };
    }
    ManagerHttpBase::FailureFlag flag() {
        return [this](bool failed) { flags.push_back(failed); };
    }
    ManagerHttpBase::Failure failure() {
        return [this](const std::shared_ptr<HttpOperation>&, const HttpError& reason) {
            ++failures;
            error = reason;
        };
    }
};

// Each test gets a config naming the server and all four paths; TearDown removes the identifier
// and signature that registration tests store in the keychain.
class ManagerHttpBaseTest : public testsupport::EnvironmentTest {
protected:
    void SetUp() override { writeConfig(server_.url(), kPaths); }
    void TearDown() override {
        SaveDataInKeychain::deleteItem(protocol::kKeychainUuid);
        SaveDataInKeychain::deleteItem(protocol::kKeychainSignature);
    }

    ManagerGlobeUntil& state() { return ManagerGlobeUntil::sharedManager(); }
    ManagerHttpBase& manager() { return ManagerHttpBase::sharedManager(); }
    platform::RunLoop& loop() { return environment_.loop(); }

    // Starts the manager's reachability with the status given and lets the first report arrive.
    void goOnline(ReachabilityStatus status = ReachabilityStatus::ReachableViaWiFi) {
        Reachability::shared().simulateStatus(status);
        // Starting reachability is not enough: isStop stays true until the first report is
        // delivered, which runUntilIdle does next.
        manager().managerReachability();
        loop().runUntilIdle();
    }
    // Reports a new status after start; delivering it suspends the client's queue on NotReachable
    // and resumes it on a reachable status.
    void setNetwork(ReachabilityStatus status) {
        Reachability::shared().simulateStatus(status);
        loop().runUntilIdle();
    }

    // False once kWaitLimit passes with no callback, so ASSERT_TRUE on it ends the test instead of
    // hanging.
    bool waitForCall(const Outcome& outcome) {
        return loop().runUntil([&] { return outcome.calls() > 0; }, kWaitLimit);
    }
    // Waits until the operation has finished and whatever it was to call has run.
    bool waitForEnd(const std::shared_ptr<HttpOperation>& operation) {
        const bool ended =
            loop().runUntil([&] { return operation->state() == HttpOperation::State::Finished; }, kWaitLimit);
        // Callbacks run on the loop after the state turns Finished, so the loop is drained once
        // more; this is what lets a test see that a failure without a flag called nothing.
        loop().runUntilIdle();
        return ended;
    }

    // Served as 200 with text/html because that is the only content type the client accepts.
    FixtureReply json(const std::string& body) { return FixtureReply(200, "text/html", body); }

    FixtureServer server_;
};

TEST_F(ManagerHttpBaseTest, RegistrationSendsTheDeviceFieldsAndKeepsOneIdentifier) {
    goOnline();
    // Answers the MT1001 request on the device service with STATE 0 and a signature.
    server_.reply("mobile/common", "MT1001", json(R"({"STATE":0,"SIGNATURE":"sig-1"})"));
    platform::AppEnvironment& environment = platform::AppEnvironment::current();
    // The identifier the first registration must send and then store.
    const std::string firstIdentifier = environment.device().vendorIdentifier;
    ASSERT_FALSE(firstIdentifier.empty());
    // Width and height are joined with a comma into both SCREEN and RESOLUTION, giving "375,667".
    environment.device().screenWidth = 375;
    environment.device().screenHeight = 667;

    // What the splash does with the reply: keep the signature in memory and in the keychain.
    Outcome outcome;
    ASSERT_NE(manager().rigisterAppSuccess(
                  [&](const std::shared_ptr<HttpOperation>&, const std::optional<Value>& reply) {
                      ++outcome.successes;
                      const std::string signature = (*reply)["SIGNATURE"].stringValue();
                      state().setSignature(signature);
                      SaveDataInKeychain::save(
                          protocol::kKeychainSignature,
                          Value::dictionary({{protocol::kKeychainSignature, signature}}));
                  },
                  outcome.failure()),
              nullptr);
    ASSERT_TRUE(waitForCall(outcome));
    ASSERT_EQ(outcome.successes, 1);

    const auto requests = server_.requests("mobile/common");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/mobile/common");
    // The exact device form: BRAND is fixed, MIDU and OSID go out empty, TYPE is "B", and UQID is
    // the vendor identifier on a first registration.
    EXPECT_EQ(requests[0].form, (std::map<std::string, std::string>{
                                    {"ADAPTER", "MT1001"},
                                    {"BRAND", "iPhone"},
                                    {"MODEL", environment.device().localizedModel},
                                    {"OS", environment.device().systemName},
                                    {"OSVERSION", environment.device().systemVersion},
                                    {"SCREEN", "375,667"},
                                    {"RESOLUTION", "375,667"},
                                    {"MIDU", ""},
                                    {"UQID", firstIdentifier},
                                    {"OSID", ""},
                                    {"TVERSION", environment.bundle().version},
                                    {"TYPE", "B"},
                                }));
    // The identifier is stored as a one-entry dictionary under its own keychain key.
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUuid),
              Value::dictionary({{protocol::kKeychainUuid, firstIdentifier}}));
    EXPECT_EQ(state().signature(), std::optional<std::string>("sig-1"));
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainSignature),
              Value::dictionary({{protocol::kKeychainSignature, "sig-1"}}));

    // A later registration sends the stored identifier, even once the vendor's has changed.
    environment.device().vendorIdentifier = "00000000-0000-0000-0000-000000000001";
    Outcome again;
    manager().rigisterAppSuccess(again.success(), again.failure());
    ASSERT_TRUE(waitForCall(again));
    // UQID comes from the keychain, not from the changed vendor identifier.
    EXPECT_EQ(server_.requests("mobile/common").at(1).field("UQID"), firstIdentifier);

    // And the signature goes with the requests sent afterwards.
    FormFields fields{{"ADAPTER", "KVR4110"}};
    Outcome news;
    ASSERT_NE(manager().parameters(fields, news.success(), news.flag()), nullptr);
    ASSERT_TRUE(waitForCall(news));
    // The signature kept by the success callback goes out with a later wrapper request.
    EXPECT_EQ(server_.requests("mobile/adapter").at(0).field("SIGNATURE"), "sig-1");
}

TEST_F(ManagerHttpBaseTest, AnUnreadableStoredIdentifierIsReplacedButALockedKeychainIsLeftAlone) {
    goOnline();
    server_.reply("mobile/common", json(R"({"STATE":0})"));
    const std::string vendor = platform::AppEnvironment::current().device().vendorIdentifier;

    // Data that do not decode: a new identifier replaces them.
    ASSERT_EQ(platform::Keychain::standard().add(protocol::kKeychainUuid, protocol::kKeychainUuid, "junk"),
              platform::KeychainStatus::Success);
    Outcome first;
    manager().rigisterAppSuccess(first.success(), first.failure());
    ASSERT_TRUE(waitForCall(first));
    // Undecodable stored data fall back to the vendor identifier, which then replaces them in the
    // keychain.
    EXPECT_EQ(server_.requests().at(0).field("UQID"), vendor);
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUuid),
              Value::dictionary({{protocol::kKeychainUuid, vendor}}));

    // A keychain that cannot be read now: the request goes out, the stored identifier stays.
    const Value stored = Value::dictionary({{protocol::kKeychainUuid, "stored-id"}});
    ASSERT_TRUE(SaveDataInKeychain::save(protocol::kKeychainUuid, stored));
    // Reads fail while locked; the lock is lifted right after the reply so the later show() can
    // read.
    platform::Keychain::standard().setReadsLocked(true);
    Outcome locked;
    manager().rigisterAppSuccess(locked.success(), locked.failure());
    ASSERT_TRUE(waitForCall(locked));
    platform::Keychain::standard().setReadsLocked(false);
    // A failed read sends the vendor identifier but leaves the stored one in place, unlike the
    // undecodable data above.
    EXPECT_EQ(server_.requests().at(1).field("UQID"), vendor);
    EXPECT_EQ(SaveDataInKeychain::show(protocol::kKeychainUuid), stored);
}

TEST_F(ManagerHttpBaseTest, TheUpdateCheckSendsItsFourFieldsToTheDeviceService) {
    goOnline();
    server_.reply("mobile/common", "MT1002", json(R"({"STATE":0,"UPDATEFLG":"A"})"));
    // The signature is set directly; no registration runs in this test.
    state().setSignature("sig-1");
    Outcome outcome;
    ASSERT_NE(manager().rigisterTestingUpdate(outcome.success(), outcome.failure()), nullptr);
    ASSERT_TRUE(waitForCall(outcome));
    EXPECT_EQ(outcome.successes, 1);
    // The success callback receives the parsed reply dictionary.
    EXPECT_EQ((*outcome.value)["UPDATEFLG"], Value("A"));
    EXPECT_EQ(
        server_.requests().at(0).form,
        (std::map<std::string, std::string>{{"ADAPTER", "MT1002"},
                                            {"TYPE", "B"},
                                            {"VERSION", platform::AppEnvironment::current().bundle().version},
                                            {"SIGNATURE", "sig-1"}}));
}

// Without a signature the wrappers and the update check return no operation and send nothing; only
// the update check reports it, later on the loop.
TEST_F(ManagerHttpBaseTest, WithoutASignatureNothingIsSent) {
    goOnline();
    LogCapture log;
    FormFields fields{{"ADAPTER", "KVR4110"}};
    Outcome wrapper;
    EXPECT_EQ(manager().parameters(fields, wrapper.success(), wrapper.flag()), nullptr);
    // A refused wrapper leaves the caller's fields untouched, with no SIGNATURE added.
    EXPECT_EQ(fields, (FormFields{{"ADAPTER", "KVR4110"}}));
    Outcome update;
    EXPECT_EQ(manager().rigisterTestingUpdate(update.success(), update.failure()), nullptr);
    EXPECT_EQ(update.calls(), 0);  // never inside the call
    loop().runUntilIdle();
    EXPECT_EQ(wrapper.calls(), 0);
    // The update check's failure arrives once the loop runs; the wrapper, though given a failure
    // flag, gets no callback.
    EXPECT_EQ(update.failures, 1);
    EXPECT_FALSE(server_.waitForRequests(loop(), 1, kQuiet));
    EXPECT_TRUE(log.contains("not registered"));
}

// Both before managerReachability and right after it, every wrapper returns no operation. Those
// calls are dropped, not queued, so nothing goes out once the first report arrives.
TEST_F(ManagerHttpBaseTest, ARequestBeforeTheFirstReachabilityReportSendsNothingAndCallsNothing) {
    state().setSignature("sig-1");
    FormFields fields{{"ADAPTER", "KVR4115"}};
    Outcome before;
    // Not started at all.
    EXPECT_TRUE(manager().isStop());
    EXPECT_EQ(manager().parameters(fields, before.success(), before.flag()), nullptr);
    // Started, but the first report has not arrived yet.
    Reachability::shared().simulateStatus(ReachabilityStatus::ReachableViaWiFi);
    manager().managerReachability();
    EXPECT_TRUE(manager().isStop());
    EXPECT_EQ(manager().commonParameters(fields, before.success(), before.flag()), nullptr);
    EXPECT_EQ(manager().appParameters(fields, before.success()), nullptr);
    EXPECT_EQ(fields, (FormFields{{"ADAPTER", "KVR4115"}}));  // no "SIGNATURE" added

    loop().runUntilIdle();
    // The first report is delivered here, ending the stopped state.
    EXPECT_FALSE(manager().isStop());
    EXPECT_FALSE(server_.waitForRequests(loop(), 1, kQuiet));
    loop().runUntilIdle();
    EXPECT_EQ(before.calls(), 0);
}

TEST_F(ManagerHttpBaseTest, ALostNetworkHoldsARegistrationUntilItReturns) {
    LogCapture log;
    goOnline();
    EXPECT_TRUE(log.contains("wifi网络"));
    server_.reply("mobile/common", json(R"({"STATE":0,"SIGNATURE":"sig-1"})"));

    // Losing the network stops the manager and suspends the client's queue, each status change
    // writing its own log line.
    setNetwork(ReachabilityStatus::NotReachable);
    EXPECT_TRUE(log.contains("无连接"));
    EXPECT_TRUE(manager().isStop());
    EXPECT_TRUE(manager().client().operationQueue().isSuspended());

    Outcome registration;
    // A registration still returns an operation while offline; it waits in the suspended queue.
    EXPECT_NE(manager().rigisterAppSuccess(registration.success(), registration.failure()), nullptr);
    // Set after the registration is queued, so the wrapper below passes the signature check and is
    // refused only for the stopped network.
    state().setSignature("sig-0");
    FormFields fields{{"ADAPTER", "KVR4110"}};
    Outcome wrapper;
    EXPECT_EQ(manager().parameters(fields, wrapper.success(), wrapper.flag()), nullptr);
    EXPECT_FALSE(server_.waitForRequests(loop(), 1, kQuiet));
    loop().runUntilIdle();
    EXPECT_EQ(registration.calls(), 0);

    setNetwork(ReachabilityStatus::ReachableViaWWAN);
    EXPECT_TRUE(log.contains("3g网络"));
    // A reachable status resumes the queue, releasing the held registration.
    EXPECT_FALSE(manager().client().operationQueue().isSuspended());
    ASSERT_TRUE(waitForCall(registration));
    EXPECT_EQ(registration.successes, 1);
    EXPECT_EQ(server_.requestCount(), 1u);  // the registration only; the wrapper's request was dropped
    EXPECT_EQ(server_.requests().at(0).field("ADAPTER"), "MT1001");
    EXPECT_EQ(wrapper.calls(), 0);
}

// The wrapper writes the current signature into the caller's own map, replacing any value there,
// and posts the fields form-encoded in key order.
TEST_F(ManagerHttpBaseTest, AWrapperSignsTheCallersFieldsAndSendsThemInKeyOrder) {
    goOnline();
    state().setSignature("sig/1");
    server_.reply("mobile/adapter", json(R"({"STATE":0})"));
    FormFields fields;
    fields["START_POS"] = "0";
    fields["ADAPTER"] = "KVR4115";
    fields["COUNT"] = "10";
    fields["TOKEN"] = "";
    fields["SIGNATURE"] = "stale";
    Outcome outcome;
    ASSERT_NE(manager().parameters(fields, outcome.success(), outcome.flag()), nullptr);
    EXPECT_EQ(fields.at("SIGNATURE"), "sig/1");
    ASSERT_TRUE(waitForCall(outcome));
    const RecordedRequest request = server_.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/mobile/adapter");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    // Keys sort alphabetically, the slash in the signature is percent-encoded as %2F, and the
    // empty TOKEN is kept as "TOKEN=".
    EXPECT_EQ(request.body, "ADAPTER=KVR4115&COUNT=10&SIGNATURE=sig%2F1&START_POS=0&TOKEN=");
}

TEST_F(ManagerHttpBaseTest, EachWrapperPostsToItsOwnService) {
    goOnline();
    state().setSignature("sig-1");
    // Any path gets an empty JSON object, so each wrapper succeeds wherever it posts.
    server_.setDefaultReply(json("{}"));
    using Send = std::function<ManagerHttpBase::Operation(FormFields&, Outcome&)>;
    // Three wrappers, each with and without a failure flag, two calls per service path.
    const std::vector<std::pair<const char*, Send>> cases = {
        {"/mobile/adapter", [&](FormFields& f, Outcome& o) { return manager().parameters(f, o.success()); }},
        {"/mobile/adapter",
         [&](FormFields& f, Outcome& o) { return manager().parameters(f, o.success(), o.flag()); }},
        {"/mobile/kvrcommon",
         [&](FormFields& f, Outcome& o) { return manager().commonParameters(f, o.success()); }},
        {"/mobile/kvrcommon",
         [&](FormFields& f, Outcome& o) { return manager().commonParameters(f, o.success(), o.flag()); }},
        {"/mobile/kvrapp",
         [&](FormFields& f, Outcome& o) { return manager().appParameters(f, o.success()); }},
        {"/mobile/kvrapp",
         [&](FormFields& f, Outcome& o) { return manager().appParameters(f, o.success(), o.flag()); }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        FormFields fields{{"ADAPTER", "X"}};
        Outcome outcome;
        ASSERT_NE(cases[i].second(fields, outcome), nullptr);
        ASSERT_TRUE(waitForCall(outcome));
        EXPECT_EQ(outcome.successes, 1);
        // Requests are recorded in the order sent, so the i-th recorded request belongs to case i.
        EXPECT_EQ(server_.requests().at(i).path, cases[i].first);
    }
}

// A reply counts as a success only with status 200, content type text/html (a charset may follow)
// and a body that is a JSON object, a JSON array or empty.
TEST_F(ManagerHttpBaseTest, RepliesAreAcceptedOnlyAsJsonServedAsTextHtml) {
    goOnline();
    state().setSignature("sig-1");
    struct Case {
        const char* name;
        FixtureReply reply;
        bool succeeds;
        std::optional<Value> value;
    };
    // An empty body still succeeds, handing the callback nullopt; a bare number fails though it is
    // valid JSON, and a 500 fails even with a valid body.
    const std::vector<Case> cases = {
        {"an object", FixtureReply(200, "text/html", R"({"STATE":0})"), true,
         Value::dictionary({{"STATE", 0}})},
        {"an array with a charset", FixtureReply(200, "text/html; charset=utf-8", "[1]"), true,
         Value::array({1})},
        {"an empty body", FixtureReply(200, "text/html", ""), true, std::nullopt},
        {"application/json", FixtureReply(200, "application/json", R"({"STATE":0})"), false, std::nullopt},
        {"text/json", FixtureReply(200, "text/json", R"({"STATE":0})"), false, std::nullopt},
        {"a bare number", FixtureReply(200, "text/html", "42"), false, std::nullopt},
        {"not JSON", FixtureReply(200, "text/html", "<html>"), false, std::nullopt},
        {"a server error", FixtureReply(500, "text/html", R"({"STATE":0})"), false, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The form with a failure callback.
        server_.queueReply("mobile/adapter", test.reply);
        FormFields fields{{"ADAPTER", "KVR4110"}};
        Outcome reported;
        // fields is reused by the second call and by then already carries the SIGNATURE this call
        // wrote.
        const auto first = manager().parameters(fields, reported.success(), reported.flag());
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(waitForEnd(first));
        if (test.succeeds) {
            EXPECT_EQ(reported.successes, 1);
            EXPECT_EQ(reported.value, test.value);
            EXPECT_TRUE(reported.flags.empty());
        } else {
            EXPECT_EQ(reported.successes, 0);
            // Each failing case reaches the flag callback once, with true.
            EXPECT_EQ(reported.flags, std::vector<bool>{true});
        }
        // The form without one: a failure calls nothing.
        server_.queueReply("mobile/adapter", test.reply);
        Outcome silent;
        const auto second = manager().parameters(fields, silent.success());
        ASSERT_TRUE(waitForEnd(second));
        // Without a flag a failure is silent, so waitForEnd rather than waitForCall is needed to
        // know the request has ended.
        EXPECT_EQ(silent.calls(), test.succeeds ? 1 : 0);
    }
}

TEST_F(ManagerHttpBaseTest, AMissingServicePathSendsNothingAndReportsWhereItCan) {
    // COMMON_ADAPTER and KVR_APP_ADAPTER are left out, so both the app service and the device
    // service lack a path.
    writeConfig(server_.url(), {{"ADAPTER", "mobile/adapter"}, {"KVR_COMMON_ADAPTER", "mobile/kvrcommon"}});
    goOnline();
    state().setSignature("sig-1");
    LogCapture log;

    FormFields fields{{"ADAPTER", "KVR3102"}};
    Outcome reported;
    // The missing path is found before anything is queued, so no operation is returned and the
    // flag is reported later on the loop.
    EXPECT_EQ(manager().appParameters(fields, reported.success(), reported.flag()), nullptr);
    EXPECT_EQ(reported.calls(), 0);  // never inside the call
    Outcome silent;
    EXPECT_EQ(manager().appParameters(fields, silent.success()), nullptr);
    Outcome registration;
    // Registration posts to the device service, so it fails too, through its failure callback.
    EXPECT_EQ(manager().rigisterAppSuccess(registration.success(), registration.failure()), nullptr);
    loop().runUntilIdle();

    EXPECT_EQ(reported.flags, std::vector<bool>{true});
    EXPECT_EQ(silent.calls(), 0);
    EXPECT_EQ(registration.failures, 1);
    // Each path accessor yields nullopt for a key absent from the config.
    EXPECT_EQ(manager().kvrAppAdapter(), std::nullopt);
    EXPECT_EQ(manager().commonAdapter(), std::nullopt);
    EXPECT_EQ(manager().kvrMtAdapter(), std::optional<std::string>("mobile/adapter"));
    EXPECT_FALSE(server_.waitForRequests(loop(), 1, kQuiet));
    int lines = 0;
    for (const std::string& line : log.lines()) {
        lines += line.find("has no KVR_APP_ADAPTER") != std::string::npos ? 1 : 0;
    }
    // Two appParameters calls, yet one log line naming the missing key.
    EXPECT_EQ(lines, 1);
}

TEST_F(ManagerHttpBaseTest, PathsAreReadAnewForEveryRequest) {
    goOnline();
    state().setSignature("sig-1");
    server_.setDefaultReply(json("{}"));
    FormFields fields{{"ADAPTER", "KVR4110"}};
    Outcome first;
    manager().parameters(fields, first.success());
    ASSERT_TRUE(waitForCall(first));
    // The manager is not restarted; only the file changes between the two requests.
    writeConfig(server_.url(), {{"ADAPTER", "moved/adapter"}});
    Outcome second;
    manager().parameters(fields, second.success());
    ASSERT_TRUE(waitForCall(second));
    EXPECT_EQ(server_.requests().at(0).path, "/mobile/adapter");
    EXPECT_EQ(server_.requests().at(1).path, "/moved/adapter");
}

// request(OperationId, ...) builds each catalogue operation's form and picks its service. Whether
// TOKEN goes out when logged out differs by operation: sent empty, left out, or not part of the
// form at all.
TEST_F(ManagerHttpBaseTest, CatalogueRequestsCarryTheTokenByTheirRule) {
    goOnline();
    state().setSignature("sig-1");
    server_.setDefaultReply(json(R"({"STATE":0})"));
    using Fields = std::map<std::string, std::string>;
    struct Case {
        OperationId id;
        FormFields values;
        const char* path;
        Fields loggedIn;   // besides "SIGNATURE"
        Fields loggedOut;  // besides "SIGNATURE"
    };
    // For example, KVR3113 with OBJ_ID 7 adds TYPE DOWNLOAD and TOKEN tk when logged in and drops
    // TOKEN when logged out, and KVR3101 drops its empty CONTENT. KVR2108Profile shares the
    // KVR2108 adapter but omits TOKEN when logged out, while KVR2108 sends it empty.
    const std::vector<Case> cases = {
        {OperationId::KVR4115,
         {},
         "/mobile/adapter",
         {{"ADAPTER", "KVR4115"}, {"START_POS", "0"}, {"COUNT", "10"}, {"TOKEN", "tk"}},
         {{"ADAPTER", "KVR4115"}, {"START_POS", "0"}, {"COUNT", "10"}, {"TOKEN", ""}}},
        {OperationId::KVR3113,
         {{"OBJ_ID", "7"}},
         "/mobile/kvrapp",
         {{"ADAPTER", "KVR3113"}, {"OBJ_ID", "7"}, {"TYPE", "DOWNLOAD"}, {"TOKEN", "tk"}},
         {{"ADAPTER", "KVR3113"}, {"OBJ_ID", "7"}, {"TYPE", "DOWNLOAD"}}},
        {OperationId::KVR7101, {}, "/mobile/kvrcommon", {{"ADAPTER", "KVR7101"}}, {{"ADAPTER", "KVR7101"}}},
        {OperationId::KVR7102,
         {{"CONTENT", "hi"}},
         "/mobile/kvrcommon",
         {{"ADAPTER", "KVR7102"}, {"TYPE", "0"}, {"CONTENT", "hi"}},
         {{"ADAPTER", "KVR7102"}, {"TYPE", "0"}, {"CONTENT", "hi"}}},
        {OperationId::KVR3101,
         {{"OBJ_ID", "7"}, {"CONTENT", ""}, {"SCORE", "8"}},
         "/mobile/kvrapp",
         {{"ADAPTER", "KVR3101"}, {"OBJ_ID", "7"}, {"SCORE", "8"}, {"TOKEN", "tk"}},
         {{"ADAPTER", "KVR3101"}, {"OBJ_ID", "7"}, {"SCORE", "8"}, {"TOKEN", ""}}},
        {OperationId::KVR2108,
         {},
         "/mobile/kvrcommon",
         {{"ADAPTER", "KVR2108"}, {"TOKEN", "tk"}},
         {{"ADAPTER", "KVR2108"}, {"TOKEN", ""}}},
        {OperationId::KVR2108Profile,
         {},
         "/mobile/kvrcommon",
         {{"ADAPTER", "KVR2108"}, {"TOKEN", "tk"}},
         {{"ADAPTER", "KVR2108"}}},
        {OperationId::KVR2104,
         {{"TYPE", "1"}, {"PHONE", "138"}},
         "/mobile/kvrcommon",
         {{"ADAPTER", "KVR2104"}, {"TYPE", "1"}, {"PHONE", "138"}},
         {{"ADAPTER", "KVR2104"}, {"TYPE", "1"}, {"PHONE", "138"}}},
        {OperationId::KVR4118,
         {},
         "/mobile/adapter",
         {{"ADAPTER", "KVR4118"}, {"TYPE", ""}, {"ID", ""}},
         {{"ADAPTER", "KVR4118"}, {"TYPE", ""}, {"ID", ""}}},
        {OperationId::KVR4113,
         {{"OBJ_ID", "5"}},
         "/mobile/adapter",
         {{"ADAPTER", "KVR4113"}, {"TYPE", ""}, {"OBJ_ID", "5"}, {"TOKEN", "tk"}},
         {{"ADAPTER", "KVR4113"}, {"TYPE", ""}, {"OBJ_ID", "5"}, {"TOKEN", ""}}},
    };
    // Counts requests across both passes, since the server keeps every request of the test.
    std::size_t sent = 0;
    for (const bool loggedIn : {true, false}) {
        if (loggedIn) {
            state().setToken("tk");
        } else {
            // Clears the token; the signature stays, as the expected forms still carry it.
            state().userLoginOut();
        }
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(test.loggedIn.at("ADAPTER")) +
                         (loggedIn ? " logged in" : " logged out"));
            Outcome outcome;
            ASSERT_NE(manager().request(test.id, test.values, outcome.success(), outcome.flag()), nullptr);
            ASSERT_TRUE(waitForCall(outcome));
            const RecordedRequest request = server_.requests().at(sent++);
            Fields expected = loggedIn ? test.loggedIn : test.loggedOut;
            expected["SIGNATURE"] = "sig-1";
            EXPECT_EQ(request.form, expected);
            EXPECT_EQ(request.path, test.path);
        }
    }
    // The device requests are not catalogue requests.
    Outcome device;
    // MT1001 is a device operation, so the catalogue entry point returns no operation for it.
    EXPECT_EQ(manager().request(OperationId::MT1001, {}, device.success()), nullptr);
}

// replyState reads STATE as an integer: absent or null is 0, reals truncate toward zero (2.7 gives
// 2), booleans give 1 or 0, and text is trimmed and parsed whole. So " -1 " gives -1 and "1e2"
// gives 100, while "0x" gives nothing.
TEST(ManagerHttpBaseStateTest, StateIsReadAsAnIntegerAndAnythingElseIsNotASuccess) {
    struct Case {
        const char* name;
        Value reply;
        std::optional<std::int64_t> state;
    };
    const std::vector<Case> cases = {
        {"absent", Value::dictionary({{"MSG", "m"}}), 0},
        {"null", Value::dictionary({{"STATE", nullptr}}), 0},
        {"zero", Value::dictionary({{"STATE", 0}}), 0},
        {"a number", Value::dictionary({{"STATE", 3}}), 3},
        {"a real", Value::dictionary({{"STATE", 2.7}}), 2},
        {"true", Value::dictionary({{"STATE", true}}), 1},
        {"false", Value::dictionary({{"STATE", false}}), 0},
        {"numeric text", Value::dictionary({{"STATE", "0"}}), 0},
        {"numeric text with spaces", Value::dictionary({{"STATE", " -1 "}}), -1},
        {"text with an exponent", Value::dictionary({{"STATE", "1e2"}}), 100},
        {"other text", Value::dictionary({{"STATE", "error"}}), std::nullopt},
        {"text that begins with a number", Value::dictionary({{"STATE", "0x"}}), std::nullopt},
        {"empty text", Value::dictionary({{"STATE", ""}}), std::nullopt},
        {"an array", Value::dictionary({{"STATE", Value::array({0})}}), std::nullopt},
        {"a dictionary", Value::dictionary({{"STATE", Value::dictionary()}}), std::nullopt},
        {"too large", Value::dictionary({{"STATE", 1e300}}), std::nullopt},
    };
    // A value beyond the integer range, such as 1e300, gives nothing. isSuccessReply holds exactly
    // when the state is 0, so an absent STATE counts as success and an unreadable one does not.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(ManagerHttpBase::replyState(test.reply), test.state);
        EXPECT_EQ(ManagerHttpBase::isSuccessReply(test.reply), test.state == 0);
    }
    // Neither a missing reply nor an empty array counts as a success.
    EXPECT_FALSE(ManagerHttpBase::isSuccessReply(std::nullopt));
    EXPECT_FALSE(ManagerHttpBase::isSuccessReply(Value::array()));
}

// keptText yields the field only when it is text of 1 to 1024 bytes; 1025 bytes, empty text,
// numbers and null all yield nothing.
TEST(ManagerHttpBaseKeptTextTest, AKeptReplyTextIsANonEmptyTextOfAtMost1024Bytes) {
    struct Case {
        const char* name;
        Value field;
        std::optional<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"short", "tok-1", "tok-1"},
        {"1024 bytes", std::string(1024, 'a'), std::string(1024, 'a')},
        {"1025 bytes", std::string(1025, 'a'), std::nullopt},
        {"5 MB", std::string(5u << 20, 's'), std::nullopt},
        {"empty", "", std::nullopt},
        {"number", 12, std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh capture per case, so each check sees only this case's log lines.
        LogCapture log;
        const Value reply = Value::dictionary({{"STATE", 0}, {"SIGNATURE", test.field}});
        EXPECT_EQ(ManagerHttpBase::keptText(reply, "SIGNATURE"), test.kept);
        // The value itself never reaches the log.
        EXPECT_FALSE(log.contains("aaaaaaaa"));
        EXPECT_FALSE(log.contains("ssssssss"));
    }
    // A missing key yields nothing as well.
    EXPECT_EQ(ManagerHttpBase::keptText(Value::dictionary(), "TOKEN"), std::nullopt);
}

// The base URL gets one trailing slash. A relative path is appended under it, while a path
// starting with a slash resolves from the host root, so "app" with "/svc" requests "/svc".
TEST(ManagerHttpBaseBaseUrlTest, TheBaseUrlGetsATrailingSlashOnceForRequestsAndArticlePages) {
    FixtureServer server;
    server.setDefaultReply(FixtureReply(200, "text/html", "{}"));
    struct Case {
        std::string base;
        const char* path;
        const char* requested;
        std::string normalised;
    };
    const std::vector<Case> cases = {
        {server.url("app"), "svc", "/app/svc", server.url("app/")},
        {server.url("app/"), "svc", "/app/svc", server.url("app/")},
        {server.url("app"), "/svc", "/svc", server.url("app/")},
        {"http://127.0.0.1:" + std::to_string(server.port()), "svc", "/svc", server.url("")},
    };
    std::size_t sent = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.base + " + " + test.path);
        // A fresh environment per case, so sharedManager builds a new manager that reads the
        // config written next.
        TestEnvironment environment;
        writeConfig(test.base, {{"ADAPTER", test.path}});
        ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
        ManagerHttpBase& manager = ManagerHttpBase::sharedManager();
        EXPECT_EQ(state.baseUrl(), test.normalised);
        EXPECT_EQ(manager.client().baseURL(), test.normalised);
        // Article pages use the normalised base followed by the query prefix, so an "app" base
        // gives ".../app/article_view?id=".
        EXPECT_EQ(state.detailBaseUrl(), test.normalised + "article_view?id=");

        // Each new manager needs its own reachability start and first report before it sends.
        Reachability::shared().simulateStatus(ReachabilityStatus::ReachableViaWiFi);
        manager.managerReachability();
        environment.loop().runUntilIdle();
        state.setSignature("sig-1");
        FormFields fields{{"ADAPTER", "KVR4110"}};
        Outcome outcome;
        ASSERT_NE(manager.parameters(fields, outcome.success()), nullptr);
        ASSERT_TRUE(environment.loop().runUntil([&] { return outcome.calls() > 0; }, kWaitLimit));
        EXPECT_EQ(server.requests().at(sent++).path, test.requested);
    }
}

TEST(ManagerHttpBaseBaseUrlTest, OneManagerPerEnvironmentWithTheAgreedSettings) {
    TestEnvironment environment;
    ManagerHttpBase& manager = ManagerHttpBase::sharedManager();
    // Repeated calls within one environment yield the same manager.
    EXPECT_EQ(&manager, &ManagerHttpBase::sharedManager());
    EXPECT_EQ(manager.client().timeoutInterval(), 10.0);
    // text/html is the only accepted content type, which is why fixture replies are served as
    // text/html.
    EXPECT_EQ(manager.client().acceptableContentTypes(), std::set<std::string>{"text/html"});
    EXPECT_EQ(manager.client().baseURL(), "http://127.0.0.1:8080/");
}

}  // namespace
