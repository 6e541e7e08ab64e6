/*
 * Checks that ProgressView clamps any progress into 0 to 1 and prints it as a ten-cell console
 * bar. It also checks that the bar takes no touches, refuses a zero scale, and paints its done
 * share in the progress tint over the track tint. Painting is checked again when the bar is
 * stretched vertically about its centre.
 */
#include "platform/ui/ProgressView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Renderer.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

class ProgressViewTest : public testsupport::EnvironmentTest {};

TEST_F(ProgressViewTest, ProgressIsKeptBetweenZeroAndOneAndShownAsABar) {
    ProgressView bar(Rect(0, 0, 130, 5));
    // Each pair is the value given and the value read back. NaN becomes 0 and positive infinity
    // becomes 1, so non-finite input is clamped too, not just finite values out of range.
    const std::vector<std::pair<double, double>> cases = {
        {0.5, 0.5},
        {-0.2, 0},
        {1.7, 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 1},
        {0.25, 0.25},
    };
    for (const auto& [given, kept] : cases) {
        bar.setProgress(given);
        EXPECT_EQ(bar.progress(), kept) << given;
    }
    // There is one cell per tenth. At 0.999 all ten cells are filled while the text still says
    // 99%, so the percentage is cut down but the cell count is not.
    const std::vector<std::pair<double, std::string>> texts = {
        {0, "[----------] 0%"},
        {0.5, "[#####-----] 50%"},
        {0.999, "[##########] 99%"},
        {1, "[##########] 100%"},
    };
    for (const auto& [progress, text] : texts) {
        bar.setProgress(progress);
        EXPECT_EQ(bar.consoleText(), text);
    }
    EXPECT_FALSE(bar.isUserInteractionEnabled());
    // Interaction is off, so a point well inside the frame finds no view.
    EXPECT_EQ(bar.hitTest(Point{10, 2}), nullptr);
    bar.setScale(1, 2);
    EXPECT_EQ(bar.scaleY(), 2);
    bar.setScale(0, 2);  // refused
    // The refused call leaves the earlier x scale of 1 in place. The frame stays the unscaled
    // rectangle even while the y scale is 2.
    EXPECT_EQ(bar.scaleX(), 1);
    EXPECT_EQ(bar.frame(), Rect(0, 0, 130, 5));
}

TEST_F(ProgressViewTest, TheDoneShareIsDrawnInTheProgressColourOnTheTrack) {
    auto root = View::make<View>(Rect(0, 0, 100, 20));
    root->setBackgroundColor(Color::white());
    // At render scale 1, pixels equal points. The bar covers rows 8 to 11, and at progress 0.5
    // over 100 points, columns below 50 are the progress tint and the rest the track. Row 2 lies
    // outside the bar and shows the white root.
    auto bar = View::make<ProgressView>(Rect(0, 8, 100, 4));
    bar->setProgressTintColor(Color::fromBytes(255, 0, 0));
    bar->setTrackTintColor(Color::fromBytes(0, 0, 255));
    bar->setProgress(0.5);
    root->addSubview(bar);
    const auto file = environment_.home() / "bar.png";
    ASSERT_TRUE(Renderer::renderToPng(*root, file, 1));
    {
        testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        EXPECT_TRUE(testsupport::near(pixels.at(25, 10), {255, 0, 0, 255}));
        EXPECT_TRUE(testsupport::near(pixels.at(75, 10), {0, 0, 255, 255}));
        EXPECT_TRUE(testsupport::near(pixels.at(25, 2), {255, 255, 255, 255}));
    }
    // Scaled twice as tall about its centre: rows 6 to 13.
    bar->setScale(1, 2);
    ASSERT_TRUE(Renderer::renderToPng(*root, file, 1));
    testsupport::PngPixels scaled(file);
    EXPECT_TRUE(testsupport::near(scaled.at(25, 6), {255, 0, 0, 255}));
    EXPECT_TRUE(testsupport::near(scaled.at(25, 4), {255, 255, 255, 255}));
}

}  // namespace
}  // namespace platform
