// A command starts on a settled app, on the system clock as the program runs: it waits for a
// request in flight and for a delayed call soon due, for as long as that work keeps coming to an
// end, and past its bounds it says what is pending.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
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

// A stall is said once: the commands after it do not wait out the limit again for the same work,
// which would add the limit to each of them (a splash held by its start-up request).
TEST(ConsoleSettleTest, AStallGivenUpOnIsNotWaitedForAgainWhileTheWorkStaysTheSame) {
    SystemClockApp app;
    testsupport::FixtureServer server;
    server.holdReplies();
    auto manager = platform::HttpRequestManager::create(server.url("app"));
    manager->POST(
        "slow", {}, [](const auto&, const auto&) {}, [](const auto&, const auto&) {});
    ASSERT_TRUE(server.waitForRequests(app.loop(), 1));

    std::ostringstream out;
    ConsoleSettings settings;
    settings.idleLimit = 0.5;
    Console console(settings, out);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(console.executeLine("screen").ok);
    }
    const std::string stall = "(still pending after 0.5 s: 1 request in flight)\n";
    const std::string printed = out.str();
    ASSERT_NE(printed.find(stall), std::string::npos) << printed;
    EXPECT_EQ(printed.find(stall, printed.find(stall) + 1), std::string::npos) << printed;

    // More work is another wait.
    manager->POST(
        "slower", {}, [](const auto&, const auto&) {}, [](const auto&, const auto&) {});
    ASSERT_TRUE(server.waitForRequests(app.loop(), 2));
    std::ostringstream later;
    Console again(settings, later);
    EXPECT_TRUE(again.executeLine("screen").ok);
    EXPECT_NE(later.str().find("(still pending after 0.5 s: 2 requests in flight)\n"), std::string::npos)
        << later.str();
    server.releaseReplies();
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

// What happens when the app's own time-out (10 s for a request) ends work just as the console's
// wait runs out: the end starts more (a HUD's 0.3 s fade, a screen leaving 0.3 s later), which has
// only just begun and must still run before the command, however slow the machine.
struct EndingAtTheLimit {
    const char* what;
    // Arms, before the command, what ends at about the limit and then starts the fade; returns
    // what must live as long.
    std::function<std::shared_ptr<void>(platform::RunLoop&, testsupport::FixtureServer&,
                                        const std::function<void()>& fade)>
        arm;
};

TEST(ConsoleSettleTest, WorkThatStartsAsTheLimitRunsOutIsWaitedFor) {
    const std::vector<EndingAtTheLimit> cases = {
        {"a delayed call due at the limit",
         [](platform::RunLoop& loop, testsupport::FixtureServer&, const std::function<void()>& fade) {
             loop.after(0.5, fade);
             return nullptr;
         }},
        {"a delayed call at the limit that makes another",
         [](platform::RunLoop& loop, testsupport::FixtureServer&, const std::function<void()>& fade) {
             loop.after(0.5, [&loop, fade] { loop.after(0.3, fade); });
             return nullptr;
         }},
        {"a reply that comes in at the limit",
         [](platform::RunLoop& loop, testsupport::FixtureServer& server, const std::function<void()>& fade) {
             server.holdReplies();
             auto manager = platform::HttpRequestManager::create(server.url("app"));
             manager->POST(
                 "login", {}, [fade](const auto&, const auto&) { fade(); },
                 [fade](const auto&, const auto&) { fade(); });
             loop.after(0.5, [&server] { server.releaseReplies(); });
             return manager;
         }},
    };
    for (const EndingAtTheLimit& given : cases) {
        SCOPED_TRACE(given.what);
        SystemClockApp app;
        testsupport::FixtureServer server;
        auto hud = platform::View::make(platform::Rect(0, 0, 100, 100));
        bool faded = false;
        const auto fade = [&] {
            platform::Animation::animate(
                0.3, [&] { hud->setAlpha(0); }, [&](bool) { faded = true; });
        };
        const std::shared_ptr<void> keep = given.arm(app.loop(), server, fade);
        ConsoleSettings settings;
        settings.idleLimit = 0.5;
        std::ostringstream out;
        Console console(settings, out);

        EXPECT_TRUE(console.executeLine("screen").ok);

        EXPECT_TRUE(faded);
        EXPECT_EQ(out.str().find("still pending"), std::string::npos) << out.str();
    }
}

TEST(ConsoleSettleTest, WorkThatRenewsItselfEndsTheWaitAtTheCap) {
    SystemClockApp app;
    // A delayed call that makes the next one, for ever: always pending, always changing.
    std::function<void()> renew = [&] { app.loop().after(0.1, renew); };
    app.loop().after(0.1, renew);
    ConsoleSettings settings;
    settings.idleLimit = 0.5;
    settings.idleCap = 1.5;
    std::ostringstream out;
    Console console(settings, out);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(console.executeLine("screen").ok);
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_NE(out.str().find("(still pending after 1.5 s: a timer due in 0."), std::string::npos)
        << out.str();
    EXPECT_GE(waited, 1.5);
}

}  // namespace
}  // namespace marlevo::console
