// The star input of the comment entry: taps and drags over its seven bands.

#include "src/UI/App/RatingBar.h"

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Point;
using platform::Rect;

// A 180 x 30 bar (bands of 180 / 7 points) in a window.
class RatingBarTest : public testsupport::EnvironmentTest {
protected:
    // Puts the bar in a visible window so the driver can tap and drag on it.
    RatingBarTest() {
        window_->addSubview(bar_);
        window_->makeKeyAndVisible();
    }
    // Width of one of the seven bands, about 25.71 points; band 0 and band 6 are margins, bands 1
    // to 5 hold the stars.
    static constexpr double kBand = 180.0 / 7;

    std::shared_ptr<platform::Window> window_ = platform::View::make<platform::Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<RatingBar> bar_ = platform::View::make<RatingBar>(Rect(70, 100, 180, 30));
    testsupport::ScreenDriver driver_{window_};
};

// Star i is centred in band i + 1 and is 0.8 of a band wide; the full-star layer starts empty and,
// for n stars, is n + 1 bands wide, e.g. 4 bands for 3 stars, because it also covers the left
// margin.
TEST_F(RatingBarTest, ANewBarShowsNoFullStarAndItsStarsSitInBandsOneToFive) {
    EXPECT_EQ(bar_->starNumber(), 0);
    EXPECT_TRUE(bar_->enable());
    EXPECT_DOUBLE_EQ(bar_->starWidth(), kBand);
    EXPECT_EQ(bar_->topView()->frame(), Rect());
    EXPECT_TRUE(bar_->topView()->clipsToBounds());
    ASSERT_EQ(bar_->bottomView()->subviews().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const auto& empty = dynamic_cast<platform::ImageView&>(*bar_->bottomView()->subviews()[i]);
        const auto& full = dynamic_cast<platform::ImageView&>(*bar_->topView()->subviews()[i]);
        EXPECT_EQ(empty.imageName(), "bt_star_a");
        EXPECT_EQ(full.imageName(), "bt_star_b");
        EXPECT_NEAR(empty.center().x, kBand * (static_cast<double>(i) + 1.5), 1e-9);
        EXPECT_NEAR(empty.frame().width(), kBand * 0.8, 1e-9);
        EXPECT_EQ(full.frame(), empty.frame());
    }
    bar_->setStarNumber(3);
    EXPECT_EQ(bar_->starNumber(), 3);
    EXPECT_NEAR(bar_->topView()->frame().width(), 4 * kBand, 1e-9);
}

// A tap's band index is its star count, raised to 1 in the left margin and cut to 5 in the right
// margin: x = kBand * 3.2 is band 3, giving 3 stars. A right-margin tap at x = 179 gives 5 stars
// but covers all 7 bands, not the 6 a tap in band 5 covers.
TEST_F(RatingBarTest, ATapInBandKGivesKStarsAndTheMarginsGiveOneAndFive) {
    struct Case {
        double x;
        std::int64_t stars;
        double uncovered;  // bands
    };
    const Case cases[] = {
        {1, 1, 2},                 // left margin
        {kBand * 1.5, 1, 2},       // the first star
        {kBand * 3.2, 3, 4},       // the third star
        {kBand * 5.9, 5, 6},       // the fifth
        {179, 5, 7},               // right margin
        {kBand * 2 + 0.01, 2, 3},  // just inside band 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(driver_.tapAt(*bar_, Point(c.x, 15))) << driver_.lastError();
        EXPECT_EQ(bar_->starNumber(), c.stars);
        EXPECT_NEAR(bar_->topView()->frame().width(), c.uncovered * kBand, 1e-9);
    }
    // While disabled, a tap in the left margin leaves the 2 stars the last case set.
    bar_->setEnable(false);
    ASSERT_TRUE(driver_.tapAt(*bar_, Point(1, 15)));
    EXPECT_EQ(bar_->starNumber(), 2);
}

// The cases run in order on one bar, each starting from the count the last one left; a path ending
// in a margin keeps the value from its last point in bands 1 to 5, and a path only in the margin
// keeps the 2 from the previous case.
TEST_F(RatingBarTest, ADragActsOnlyWhileOverBandsOneToFive) {
    struct Case {
        const char* name;
        std::vector<Point> path;
        std::int64_t stars;
    };
    const std::vector<Case> cases = {
        {"left to right", {Point(kBand * 1.5, 15), Point(kBand * 2.5, 15), Point(kBand * 4.5, 15)}, 4},
        {"off the right end keeps the last",
         {Point(kBand * 2.5, 15), Point(kBand * 5.5, 15), Point(179, 15)},
         5},
        {"into the left margin keeps the last",
         {Point(kBand * 3.5, 15), Point(kBand * 2.5, 15), Point(2, 15)},
         2},
        {"in the margin only", {Point(2, 15), Point(10, 15)}, 2},
    };
    bar_->setStarNumber(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(driver_.dragAlong(*bar_, c.path)) << driver_.lastError();
        EXPECT_EQ(bar_->starNumber(), c.stars);
        EXPECT_NEAR(bar_->topView()->frame().width(), static_cast<double>(c.stars + 1) * kBand, 1e-9);
    }
}

}  // namespace
}  // namespace marlevo
