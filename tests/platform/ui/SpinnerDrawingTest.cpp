/*
 * Renders activity indicators, the three-dot loading indicator and a progress HUD to PNG through
 * Renderer, then samples the pixels to check what was drawn. Spokes and lit dots must stand out
 * from the background, wheel centres and the gaps between dots must not, and a stopped spinner
 * must leave nothing behind. Every render writes to the same spinner.png under the environment's
 * home, so each result is read before the next render replaces it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/LoadingIndicator.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using testsupport::PngPixels;
using testsupport::Rgba;

namespace {

class SpinnerDrawingTest : public testsupport::EnvironmentTest {
protected:
    std::filesystem::path render(const View& view) {
        auto file = environment_.home() / "spinner.png";
        EXPECT_TRUE(Renderer::renderToPng(view, file));
        return file;
    }
};

// The plain mean of the red, green and blue channels, from 0 to 255, with alpha ignored.
int spinnerLightness(const Rgba& p) {
    return (p.r + p.g + p.b) / 3;
}

TEST_F(SpinnerDrawingTest, AnActivityIndicatorDrawsItsSpokesWhileItSpins) {
    // Each style on a background it shows against: the spokes' colour, a point on the top spoke
    // and one on the left spoke (of a square centred at (50, 50)).
    struct Case {
        ActivityIndicatorStyle style;
        Rgba background;
        double topSpokeY;
        double leftSpokeX;
        bool lightSpokes;
    };
    // WhiteLarge is sampled 12.5 points from the centre instead of 7, because its wheel is larger.
    const Case cases[] = {
        {ActivityIndicatorStyle::Gray, {255, 255, 255, 255}, 43, 43, false},
        {ActivityIndicatorStyle::White, {0, 0, 0, 255}, 43, 43, true},
        {ActivityIndicatorStyle::WhiteLarge, {0, 0, 0, 255}, 37.5, 37.5, true},
    };
    for (const Case& c : cases) {
        auto root = View::make(Rect(0, 0, 100, 100));
        root->setBackgroundColor(Color::fromBytes(c.background.r, c.background.g, c.background.b));
        auto spinner = View::make<ActivityIndicator>(c.style);
        spinner->setCenter(Point{50, 50});
        root->addSubview(spinner);
        spinner->startAnimating();
        PngPixels pixels(render(*root));
        ASSERT_TRUE(pixels.ok());
        for (const Rgba& spoke : {pixels.atPoint(50, c.topSpokeY), pixels.atPoint(c.leftSpokeX, 50)}) {
            // A spoke must differ from the background by more than the tolerance of 40; light
            // spokes must average above 100 and dark ones below 200.
            EXPECT_FALSE(testsupport::near(spoke, c.background, 40)) << spoke;
            if (c.lightSpokes) {
                EXPECT_GT(spinnerLightness(spoke), 100) << spoke;
            } else {
                EXPECT_LT(spinnerLightness(spoke), 200) << spoke;
            }
        }
        // The centre of the wheel is left empty.
        EXPECT_TRUE(testsupport::near(pixels.atPoint(50, 50), c.background, 6));
        spinner->stopAnimating();
        PngPixels stopped(render(*root));
        // Once stopped, no pixel in the whole square may differ from the background by more than
        // 6.
        EXPECT_EQ(stopped.countUnlike(Rect(0, 0, 100, 100), c.background, 6), 0);
    }
}

TEST_F(SpinnerDrawingTest, ALoadingIndicatorDrawsItsDotsWithTheLitOneStrongest) {
    auto root = View::make(Rect(0, 0, 100, 40));
    root->setBackgroundColor(Color::white());
    auto dots = View::make<LoadingIndicator>(Rect(0, 10, 60, 20));
    dots->setColor(Color::fromBytes(69, 68, 68));
    root->addSubview(dots);
    dots->startAnimating();
    // Phase 0 lights the first dot, the one at x 10.
    ASSERT_EQ(dots->phase(), 0);
    PngPixels pixels(render(*root));
    ASSERT_TRUE(pixels.ok());
    // Three dots, centred at x 10, 30 and 50 on the middle line.
    const Rgba lit = pixels.atPoint(10, 20);
    const Rgba second = pixels.atPoint(30, 20);
    const Rgba third = pixels.atPoint(50, 20);
    EXPECT_TRUE(testsupport::near(lit, {69, 68, 68, 255}, 6)) << lit;
    for (const Rgba& unlit : {second, third}) {
        EXPECT_FALSE(testsupport::near(unlit, {255, 255, 255, 255}, 30)) << unlit;
        // Unlit dots stay visibly off white but are more than 40 lighter than the lit one.
        EXPECT_GT(spinnerLightness(unlit), spinnerLightness(lit) + 40) << unlit;
    }
    // Between the dots the background shows.
    EXPECT_TRUE(testsupport::near(pixels.atPoint(20, 20), {255, 255, 255, 255}, 6));
    environment_.advance(0.2);
    // 0.2 s of clock moves the phase on by one, which lights the second dot at x 30 and dims the
    // first.
    ASSERT_EQ(dots->phase(), 1);
    PngPixels stepped(render(*root));
    EXPECT_TRUE(testsupport::near(stepped.atPoint(30, 20), {69, 68, 68, 255}, 6));
    EXPECT_GT(spinnerLightness(stepped.atPoint(10, 20)), spinnerLightness(stepped.atPoint(30, 20)) + 40);
}

TEST_F(SpinnerDrawingTest, AHUDShowsItsSpinnerAndHidesTheTextBehindItsBox) {
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();
    // A black bar across the screen's middle, under the HUD box's left part.
    auto under = View::make(Rect(0, 240, 130, 100));
    under->setBackgroundColor(Color::black());
    window->addSubview(under);
    auto hud = ProgressHUD::showHUDAddedTo(*window, false);
    hud->setLabelText("登录中...");
    window->layoutIfNeeded();
    PngPixels pixels(render(*window));
    ASSERT_TRUE(pixels.ok());

    const Rect box = hud->box().frame();
    ASSERT_TRUE(box.contains(Point{115, 260}));
    ASSERT_TRUE(box.contains(Point{135, 260}));
    // In the box's margin, over the black bar and over the white page: both dark, alike.
    const Rgba overBlack = pixels.atPoint(115, 260);
    const Rgba overWhite = pixels.atPoint(135, 260);
    EXPECT_TRUE(testsupport::near(overBlack, {0, 0, 0, 255}, 15)) << overBlack;
    EXPECT_TRUE(testsupport::near(overWhite, {0, 0, 0, 255}, 15)) << overWhite;
    EXPECT_LE(std::abs(overWhite.r - overBlack.r), 15);

    // The large white spinner in the box's top half: light spokes above its centre.
    const Rect spinner = hud->indicator().frame();
    // The indicator's frame is relative to the box, so the box origin is added to get window
    // coordinates.
    const double centreX = box.x() + spinner.x() + spinner.width() / 2;
    const double centreY = box.y() + spinner.y() + spinner.height() / 2;
    ASSERT_LT(centreY, box.y() + box.height() / 2);
    // 12.5 above the centre falls on the top spoke of the large wheel, the same distance as 50 -
    // 37.5 in the first test.
    const Rgba top = pixels.atPoint(centreX, centreY - 12.5);
    EXPECT_GT(spinnerLightness(top), 100) << top;
}

}  // namespace
