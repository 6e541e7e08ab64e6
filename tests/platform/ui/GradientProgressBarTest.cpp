/*
 * Checks GradientProgressBar's clamped progress value, its console text, its settings and the
 * clock-driven animation of the drawn value. The fixture's environment_ supplies a clock that
 * advance() moves. progress changes at once, while displayedProgress follows it linearly over the
 * animation duration.
 */
#include "platform/ui/GradientProgressBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/ScreenDescription.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

class GradientProgressBarTest : public testsupport::EnvironmentTest {};

TEST_F(GradientProgressBarTest, ProgressIsClampedAndTakesEffectAtOnce) {
    auto bar =
        View::make<GradientProgressBar>(Rect(0, 0, 150, 5), std::vector<Color>{Color::gray()}, false, false);
    EXPECT_EQ(bar->progress(), 0);
    // A new bar starts at zero progress and ignores touches.
    EXPECT_FALSE(bar->isUserInteractionEnabled());
    struct Case {
        double given;
        double kept;
        const char* shown;
    };
    // The text has ten cells: 0.375 fills 3.75 cells and is drawn as four #, while the percentage
    // drops the fraction and shows 37; values out of range clamp to 0 or 1, and NaN gives 0.
    const Case cases[] = {{0.5, 0.5, "[#####-----] 50%"},
                          {1.5, 1.0, "[##########] 100%"},
                          {-0.2, 0.0, "[----------] 0%"},
                          {std::numeric_limits<double>::quiet_NaN(), 0.0, "[----------] 0%"},
                          {0.375, 0.375, "[####------] 37%"}};
    for (const Case& c : cases) {
        bar->setProgress(c.given);
        EXPECT_EQ(bar->progress(), c.kept) << c.given;
        EXPECT_EQ(bar->consoleText(), c.shown) << c.given;
    }
}

TEST_F(GradientProgressBarTest, TheDrawnBarMovesToANewValueOverTheDurationOnTheClock) {
    auto bar = View::make<GradientProgressBar>(
        Rect(0, 0, 150, 5), std::vector<Color>{Color::gray(), Color::black()}, true, false);
    bar->setProgressAnimationDuration(0.3);
    bar->setProgress(0.5);
    EXPECT_EQ(bar->progress(), 0.5);
    EXPECT_EQ(bar->displayedProgress(), 0);
    environment_.advance(0.15);
    // Halfway through 0.3 seconds the drawn value is halfway from 0 to 0.5.
    EXPECT_NEAR(bar->displayedProgress(), 0.25, 1e-9);
    environment_.advance(0.15);
    EXPECT_EQ(bar->displayedProgress(), 0.5);
    // A new value starts from where the drawn bar stands.
    bar->setProgress(1);
    environment_.advance(0.15);
    // Starting from 0.5 toward 1, half the duration gives 0.75.
    EXPECT_NEAR(bar->displayedProgress(), 0.75, 1e-9);
    // Without a duration it jumps.
    bar->setProgressAnimationDuration(0);
    bar->setProgress(0.2);
    EXPECT_EQ(bar->displayedProgress(), 0.2);
}

TEST_F(GradientProgressBarTest, TheSettingsKeepTheirValuesAndNoColourFallsBackToGrey) {
    auto bar = View::make<GradientProgressBar>(Rect(0, 0, 5, 150), std::vector<Color>{}, true, true);
    // An empty colour list becomes a single grey.
    EXPECT_EQ(bar->colors(), std::vector<Color>{Color::gray()});
    EXPECT_TRUE(bar->hasOutsideBorder());
    EXPECT_TRUE(bar->isVertical());
    EXPECT_EQ(bar->emptyAlpha(), 1);
    bar->setEmptyAlpha(0.4);
    EXPECT_EQ(bar->emptyAlpha(), 0.4);
    bar->setEmptyAlpha(3);
    // emptyAlpha clamps values above 1 to 1, and a negative duration becomes 0.
    EXPECT_EQ(bar->emptyAlpha(), 1);
    EXPECT_EQ(bar->progressAnimationDuration(), GradientProgressBar::kDefaultAnimationDuration);
    bar->setProgressAnimationDuration(-1);
    EXPECT_EQ(bar->progressAnimationDuration(), 0);
}

}  // namespace
