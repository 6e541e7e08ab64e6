/*
 * Tests the three-dot LoadingIndicator against the test environment's controllable clock. Starting
 * it makes phase advance by one every kStepInterval, cycling through three values. Stopping it
 * freezes phase. hide both stops it and detaches it, and an indicator destroyed mid-animation must
 * leave no queued work.
 */
#include "platform/ui/LoadingIndicator.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/RunLoop.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

class LoadingIndicatorTest : public testsupport::EnvironmentTest {
protected:
    std::shared_ptr<View> host = View::make(Rect(0, 0, 320, 504));
};

}  // namespace

TEST_F(LoadingIndicatorTest, ItStepsOnTheClockWhileAnimating) {
    const Color grey = Color::fromBytes(0x45, 0x44, 0x44);
    auto indicator = View::make<LoadingIndicator>(Rect(132.5, 242, 55, 20));
    indicator->setColor(grey);
    host->addSubview(indicator);
    EXPECT_EQ(indicator->frame(), Rect(132.5, 242, 55, 20));
    EXPECT_EQ(indicator->color(), grey);
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_FALSE(indicator->isUserInteractionEnabled());

    indicator->startAnimating();
    indicator->startAnimating();  // a second start adds no second timer
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_NE(indicator->describe().find("animating"), std::string::npos);
    environment_.advance(LoadingIndicator::kStepInterval);
    EXPECT_EQ(indicator->phase(), 1);
    // Phase went 0 to 1 after one step. Two more steps give 1 → 2 → 0, so three steps make a full
    // cycle.
    environment_.advance(2 * LoadingIndicator::kStepInterval);
    EXPECT_EQ(indicator->phase(), 0);  // wrapped around the three dots

    environment_.advance(LoadingIndicator::kStepInterval);
    indicator->stopAnimating();
    EXPECT_FALSE(indicator->isAnimating());
    // The fourth step set phase to 1, and after stopping, further time leaves it at 1.
    environment_.advance(1);
    EXPECT_EQ(indicator->phase(), 1);
    EXPECT_EQ(indicator->superview(), host.get());
}

TEST_F(LoadingIndicatorTest, HideStopsItAndTakesItOut) {
    auto indicator = View::make<LoadingIndicator>(Rect(0, 0, 55, 20));
    host->addSubview(indicator);
    indicator->startAnimating();
    indicator->hide();
    EXPECT_FALSE(indicator->isAnimating());
    EXPECT_EQ(indicator->superview(), nullptr);
    EXPECT_TRUE(host->subviews().empty());
    indicator->hide();  // again: nothing
}

TEST_F(LoadingIndicatorTest, AnIndicatorDroppedWhileAnimatingLeavesNothingRunning) {
    auto indicator = View::make<LoadingIndicator>(Rect(0, 0, 55, 20));
    indicator->startAnimating();
    indicator.reset();
    // With the only owner gone, the run loop is expected to find nothing left to run.
    EXPECT_EQ(environment_.loop().runUntilIdle(), 0u);
    environment_.advance(1);
}
