#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/ReachabilitySource.h"
#include "src/App/AppDelegate.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
class AlertView;
class RunLoop;
}  // namespace platform

namespace marlevo::testing {

// Service paths of the fixture configuration.
inline constexpr char kGeneralPath[] = "mobile/adapter";
inline constexpr char kDevicePath[] = "mobile/common";
inline constexpr char kAccountPath[] = "mobile/kvrcommon";
inline constexpr char kAppsPath[] = "mobile/kvrapp";

// A reply served as the server serves them ("text/html").
testsupport::FixtureReply json(const std::string& body);
// How many requests to the path named the operation.
std::size_t countOperation(const testsupport::FixtureServer& server, const std::string& path,
                           const std::string& adapter);

// A client launched the way the console program launches it, against a fixture server: a fresh
// app home, a URL_Config.plist naming the server, an injected network status, an AppDelegate as the
// application's delegate. Keychain items written by the client are removed afterwards.
class LaunchFixture : public testsupport::EnvironmentTest {
protected:
    LaunchFixture();
    ~LaunchFixture() override;

    platform::RunLoop& loop();

    // Scripts the device registration and the update check to succeed.
    void scriptRegistration(const std::string& signature = "sig-1");
    void scriptUpToDate();
    // The steps below report a failed step as a test failure and return false; a test checks
    // the result (ASSERT_TRUE), so that a failed step ends it.

    // Saves accounts in the keychain and turns automatic login on.
    [[nodiscard]] bool saveAccounts(const std::vector<std::pair<std::string, std::string>>& accounts);

    // Launches with the options, the network in the status given.
    [[nodiscard]] bool launch(
        const platform::Value& options = platform::Value(),
        platform::ReachabilityStatus network = platform::ReachabilityStatus::ReachableViaWiFi);
    // Launches and runs until the shell exists and the launch's update check has been answered.
    [[nodiscard]] bool launchToShell(const platform::Value& options = platform::Value());
    // Runs replies as they come until the predicate holds (30 s of real time at most).
    bool runUntil(const std::function<bool()>& predicate);
    // Runs until the registration is answered, moves the clock past the splash's delayed step and
    // runs until the shell exists. False as soon as start-up stops at a new alert without a
    // signature (a refused registration offers to retry), or after the wait limit.
    [[nodiscard]] bool runUntilShell();

    // Taps the custom back button (the left item) of the screen on top.
    static bool tapBackButton();
    // The newest pending alert, or nullptr.
    static std::shared_ptr<platform::AlertView> topAlert();
    // The stored messages as the file on disk holds them.
    static platform::Value::Array storedMessagesOnDisk();

    testsupport::FixtureServer server_;
    std::shared_ptr<AppDelegate> delegate_;
    std::vector<int> exits_;
};

}  // namespace marlevo::testing
