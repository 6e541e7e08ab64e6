// A command starts on a settled app, on the system clock as the program runs: it waits for a
// request in flight and for a delayed call soon due, and past its bound it says what is pending.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestManager.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tools/marlevo/Console.h"

namespace marlevo::console {
namespace {

namespace fs = std::filesystem;

// An app environment on the system clock, in a home of its own.
class SystemClockApp {
public:
    SystemClockApp() : home_(testsupport::makeTemporaryFolder()) {
        platform::AppEnvironment::Options options;
        options.home = home_;
        environment_ = std::make_unique<platform::AppEnvironment>(options);
    }
    ~SystemClockApp() {
        environment_.reset();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    platform::RunLoop& loop() { return environment_->mainLoop(); }

private:
    fs::path home_;
    std::unique_ptr<platform::AppEnvironment> environment_;
};

TEST(ConsoleSettleTest, ARequestHeldPastTheBoundIsNamedAndAnAnsweredOneIsWaitedFor) {
    SystemClockApp app;
    testsupport::FixtureServer server;
    server.holdReplies();
    auto manager = platform::HttpRequestManager::create(server.url("app"));
    bool answered = false;
    manager->POST(
        "slow", {}, [&](const auto&, const auto&) { answered = true; },
        [&](const auto&, const auto&) { answered = true; });
    ASSERT_TRUE(server.waitForRequests(app.loop(), 1));

    std::ostringstream impatientOut;
    {
        ConsoleSettings settings;
        settings.idleLimit = 0.3;
        Console impatient(settings, impatientOut);
        EXPECT_TRUE(impatient.executeLine("screen").ok);
    }
    EXPECT_NE(impatientOut.str().find("(still pending after 0.3 s: 1 request in flight)\n"),
              std::string::npos)
        << impatientOut.str();
    EXPECT_FALSE(answered);

    server.releaseReplies();
    std::ostringstream out;
    Console console(ConsoleSettings{}, out);
    EXPECT_TRUE(console.executeLine("screen").ok);
    EXPECT_TRUE(answered);
    EXPECT_EQ(out.str().find("still pending"), std::string::npos) << out.str();
}

TEST(ConsoleSettleTest, ADelayedCallSoonDueRunsBeforeTheCommandAndARepeatingTimerDoesNotHoldIt) {
    SystemClockApp app;
    bool handedOver = false;
    app.loop().after(0.4, [&] { handedOver = true; });
    // Always due within a tenth of a second: counted, it would hold every command to the bound.
    platform::Timer tick = app.loop().every(0.1, [] {});
    std::ostringstream out;
    Console console(ConsoleSettings{}, out);

    EXPECT_TRUE(console.executeLine("screen").ok);

    EXPECT_TRUE(handedOver);
    EXPECT_EQ(out.str().find("still pending"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace marlevo::console
