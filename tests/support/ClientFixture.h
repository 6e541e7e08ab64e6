#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/FixtureServer.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
class SwipeBackNavigationController;
class Window;
}  // namespace platform

namespace testsupport {

// A client whose screens talk to the fixture server: the source resources with a URL_Config.plist
// naming the server (general service "svc/general", account service "svc/account"), the network
// reachable, a device signature held, and a window 320 x 568 whose root is a swipe-back navigation
// controller over an empty screen, as a tab of the shell is.
class ClientFixture : public EnvironmentTest {
protected:
    static constexpr char kGeneralPath[] = "svc/general";
    static constexpr char kAccountPath[] = "svc/account";

    ClientFixture();
    ~ClientFixture() override;

    // A JSON reply as the server sends it (served as "text/html").
    static FixtureReply json(const std::string& body);
    // The requests of the general service with that "ADAPTER", in order.
    std::vector<RecordedRequest> sent(const std::string& adapter) const;
    std::vector<RecordedRequest> sentTo(const std::string& path, const std::string& adapter) const;
    // Runs the loop until that many requests of the operation have come (false after 5 s).
    bool waitForSent(const std::string& adapter, std::size_t count = 1);
    // Runs the loop until the client's requests have all been answered (false after 5 s).
    bool waitForReplies();
    // Runs the loop until the predicate holds (false after 5 s of real time).
    bool runUntil(const std::function<bool()>& predicate);
    // The text the current HUD of the shared state shows ("" when none).
    static std::string hudText();
    void logIn(const std::string& token = "token-1");

    FixtureServer server_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
    std::unique_ptr<ScreenDriver> driver_;
};

}  // namespace testsupport
