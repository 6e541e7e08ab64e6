/*
 * Checks the shared push client. Reregistration requests are posted to the run loop rather than
 * made inside a call. A zero access id or an empty key leaves the client off and makes every
 * request fail. Device tokens become lowercase hex and are shortened in the log, and launch
 * options and payloads are kept for inspection. Results reach a test only through callbacks built
 * by note, and only once runUntilIdle drains the loop.
 */
#include "platform/services/PushClient.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

class PushClientTest : public testsupport::EnvironmentTest {
protected:
    PushClient& push = PushClient::shared();
    int reregistrations = 0;
    std::vector<std::string> outcomes;

    // Returns a callback that appends its label, so the order of outcomes shows which callback ran
    // and when.
    PushClient::Callback note(std::string what) {
        return [this, what] { outcomes.push_back(what); };
    }
};

}  // namespace

TEST_F(PushClientTest, AsksForOneRegistrationPerStartOnTheNextTurn) {
    push.start(2200418637u, "P3K8Z1QW7R2N");
    push.setReregisterCallback([this] { ++reregistrations; });
    EXPECT_EQ(reregistrations, 0);  // never from inside the call
    // The request queued by start fires on this drain, and the next drain adds nothing, since each
    // start or trigger asks only once.
    environment_.loop().runUntilIdle();
    EXPECT_EQ(reregistrations, 1);
    environment_.loop().runUntilIdle();
    EXPECT_EQ(reregistrations, 1);

    push.triggerReregistration();
    environment_.loop().runUntilIdle();
    EXPECT_EQ(reregistrations, 2);

    EXPECT_FALSE(push.isUnregistered());
    push.setUnregistered(true);
    EXPECT_TRUE(push.isUnregistered());
    // calls() lists start, setReregisterCallback and the two isUnregistered queries, so
    // triggerReregistration and setUnregistered leave no entry.
    EXPECT_EQ(push.calls(), (std::vector<std::string>{"start", "setReregisterCallback", "isUnregistered",
                                                      "isUnregistered"}));
}

TEST_F(PushClientTest, WithoutIdOrKeyItStaysOffAndEverythingFails) {
    // One pass per missing setting, first a zero access id and then an empty key; outcomes is
    // cleared at the end of each pass so the passes stay independent.
    for (auto [id, key] : {std::pair<std::uint32_t, std::string>{0, "P3K8Z1QW7R2N"}, {2200418637u, ""}}) {
        LogCapture log;
        push.start(id, key);
        push.setReregisterCallback([this] { ++reregistrations; });
        push.handleLaunching(Value::dictionary(), note("launch ok"), note("launch error"));
        push.registerDevice("0a1b2c", note("register ok"), note("register error"));
        environment_.loop().runUntilIdle();
        EXPECT_FALSE(push.isStarted());
        EXPECT_EQ(reregistrations, 0);
        EXPECT_EQ(outcomes, (std::vector<std::string>{"launch error", "register error"}));
        EXPECT_TRUE(log.contains("push service stays off"));
        outcomes.clear();
    }
}

TEST_F(PushClientTest, TokenTurnsIntoLowerCaseHexAndIsRegisteredWithoutBeingLogged) {
    push.start(2200418637u, "P3K8Z1QW7R2N");
    // Each byte becomes two lowercase hex digits, so 0x00 gives "00", 0x0f gives "0f" and nine
    // bytes give eighteen characters; no bytes give an empty string.
    const std::string token =
        push.deviceTokenToString({0x00, 0x0f, 0xa0, 0xff, 0x12, 0xab, 0xcd, 0xef, 0x99});
    EXPECT_EQ(token, "000fa0ff12abcdef99");
    EXPECT_EQ(push.deviceTokenToString({}), "");

    LogCapture log;
    push.registerDevice(token, note("ok"), note("error"));
    EXPECT_TRUE(outcomes.empty());
    environment_.loop().runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<std::string>{"ok"});
    EXPECT_EQ(push.registeredTokens(), std::vector<std::string>{token});
    EXPECT_FALSE(log.contains(token));
    // The log shows the token's first eight characters followed by an ellipsis, while a token as
    // short as "abc" shows only the ellipsis.
    EXPECT_TRUE(log.contains("000fa0ff..."));
    EXPECT_EQ(PushClient::tokenForLog("abc"), "...");

    // Not a token, or a registration the service refuses.
    push.registerDevice("", note("ok"), note("error"));
    push.registerDevice("not hex!", note("ok"), note("error"));
    push.setRegistrationFails(true);
    push.registerDevice(token, note("ok"), note("error"));
    environment_.loop().runUntilIdle();
    // The empty and non-hex tokens fail without being stored. Once registration is set to fail,
    // even a good token errors, so the one earlier token stays the only one registered.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", "error", "error", "error"}));
    EXPECT_EQ(push.registeredTokens().size(), 1u);
}

TEST_F(PushClientTest, LaunchOptionsAndPayloadsAreHandedOverAndKept) {
    push.start(2200418637u, "P3K8Z1QW7R2N");
    const Value payload = Value::dictionary({{"aps", Value::dictionary({{"alert", "hello"}})}});
    push.handleLaunching(Value::dictionary({{"remoteNotification", payload}}), note("ok"), note("error"));
    push.setLaunchHandlingFails(true);
    push.handleLaunching(Value::dictionary(), note("ok"), note("error"));
    push.handleReceiveNotification(payload);
    environment_.loop().runUntilIdle();
    EXPECT_EQ(outcomes, (std::vector<std::string>{"ok", "error"}));
    // Both launch calls are kept, the failing one too, and the first holds the payload under
    // remoteNotification.
    ASSERT_EQ(push.handledLaunchOptions().size(), 2u);
    EXPECT_EQ(push.handledLaunchOptions()[0]["remoteNotification"], payload);
    EXPECT_EQ(push.receivedPayloads(), std::vector<Value>{payload});
}
