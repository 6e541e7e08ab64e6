#include "tests/App/LaunchFixture.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/AlertView.h"
#include "src/Core/State/ManagerGlobeUntil.h"

namespace marlevo {
namespace {

using testing::LaunchFixture;

class LaunchFixtureTest : public LaunchFixture {};

// A start-up that stops before the tab bar is a failed step the test sees, not a test body that
// goes on into a shell that is not there.
TEST_F(LaunchFixtureTest, AStartUpThatStopsBeforeTheTabBarIsAFailedStep) {
    // The device registration refused once: the splash offers to register again and waits.
    server_.queueReply(testing::kDevicePath, "MT1001", testing::json(R"({"STATE":1,"MSG":"设备未登记"})"));
    bool reached = true;
    EXPECT_NONFATAL_FAILURE(reached = launchToShell(), "start-up did not reach the tab bar");
    EXPECT_FALSE(reached);
    EXPECT_FALSE(delegate_->isShellBuilt());
    ASSERT_NE(platform::AlertView::top(), nullptr);
    EXPECT_EQ(platform::AlertView::top()->message(), "设备未登记,请重试");
    EXPECT_EQ(testing::countOperation(server_, testing::kDevicePath, "MT1001"), 1u);
}

TEST_F(LaunchFixtureTest, AStartUpThatReachesTheTabBarIsASuccessfulStep) {
    ASSERT_TRUE(launchToShell());
    EXPECT_TRUE(delegate_->isShellBuilt());
    EXPECT_EQ(ManagerGlobeUntil::sharedManager().signature(), "sig-1");
}

}  // namespace
}  // namespace marlevo
