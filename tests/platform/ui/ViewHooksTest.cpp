/*
 * Checks that a View subclass defined only in this test plugs into the renderer, the screen
 * description and ScreenActions through its overridden hooks alone. The fixture puts a "Speed"
 * label and a Dial into a white 200 × 100 window, shows it and drains the run loop. The tests then
 * render it to PNG, describe it as text and drive it with taps and drags. A separate test checks
 * how ScreenDescription::escaped rewrites control characters.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenActions.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using testsupport::near;
using testsupport::PngPixels;
using testsupport::Rgba;

namespace {

// A control the platform knows nothing of, written here alone: it draws a red bar as long as its
// value (ten points a step) on a blue ground, shows "(dial N)" on the console, is found by the
// text "dial", turns one step a tap and a step for every ten points dragged sideways.
class Dial : public View {
public:
    using View::View;

    int value = 0;

    void draw(Painter& painter) const override {
        // The blue ground fills the whole bounds first and the red bar is painted over it, 10
        // points per step: a value of 3 gives 30 points.
        painter.fillRoundedRect(Rect(Point{}, bounds().size), 0, Color::fromBytes(0, 0, 255));
        painter.fillRoundedRect(Rect(0, 0, 10.0 * value, bounds().height()), 0, Color::fromBytes(255, 0, 0));
    }
    void describeOnScreen(ScreenDescription& screen) const override {
        // Writes its line only when the description reports this view as shown.
        if (screen.shows(*this)) {
            screen.line("(dial " + std::to_string(value) + ")");
        }
    }
    std::vector<std::string> shownTexts() const override { return {"dial"}; }
    std::optional<TapResult> acceptTap() override {
        ++value;
        // Returning a result instead of nothing marks the tap as taken; the plain view in the test
        // below does not take taps.
        return TapResult{true, {}};
    }
    bool scrollsSideways() const override { return true; }
    bool acceptDrag(Point translation, Point, int) override {
        // Integer truncation turns a 30-point drag into 3 steps and a 25-point one into 2; a
        // leftward drag lowers the value.
        value += static_cast<int>(translation.x / 10);
        return true;
    }
};

class ViewHooksTest : public testsupport::EnvironmentTest {
protected:
    ViewHooksTest() {
        window->setBackgroundColor(Color::white());
        auto label = View::make<Label>(Rect(10, 10, 100, 20));
        label->setText("Speed");
        window->addSubview(label);
        window->addSubview(dial);
        window->makeKeyAndVisible();
        // Draining the loop finishes the work queued by showing the window before any test looks
        // at it.
        environment_.loop().runUntilIdle();
    }

    std::string describe() {
        ScreenLookup lookup(window);
        ScreenDescription screen(lookup);
        screen.describeScreen(*window);
        return screen.text();
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 200, 100));
    std::shared_ptr<Dial> dial = View::make<Dial>(Rect(10, 40, 100, 20));
};

TEST_F(ViewHooksTest, ANewControlIsDrawnByTheRendererWithoutTheRendererKnowingIt) {
    dial->value = 3;
    const auto path = environment_.home() / "dial.png";
    ASSERT_TRUE(Renderer::renderToPng(*window, path));
    PngPixels pixels(path);
    ASSERT_TRUE(pixels.ok());
    // The bar: 30 points of red from the dial's left edge, then its blue ground; white around.
    const std::vector<std::pair<Point, Rgba>> cases{
        {{12, 50}, {255, 0, 0, 255}},  {{38, 50}, {255, 0, 0, 255}},      {{42, 50}, {0, 0, 255, 255}},
        {{108, 50}, {0, 0, 255, 255}}, {{150, 50}, {255, 255, 255, 255}}, {{50, 70}, {255, 255, 255, 255}},
    };
    for (const auto& [point, colour] : cases) {
        EXPECT_TRUE(near(pixels.atPoint(point.x, point.y), colour)) << point.x << ", " << point.y;
    }
}

TEST_F(ViewHooksTest, ANewControlDescribesItselfAndIsFoundTappedAndDraggedByTheDriver) {
    // The label's line comes first, then the dial's, in the order they were added.
    EXPECT_EQ(describe(), "Speed\n(dial 0)\n");
    ScreenActions actions(window);
    EXPECT_EQ(actions.findByText("dial"), dial.get());
    ASSERT_TRUE(actions.tapText("dial")) << actions.lastError();
    ASSERT_TRUE(actions.tap(*dial)) << actions.lastError();
    // tapText and tap each add one step, giving 2.
    EXPECT_EQ(dial->value, 2);
    ASSERT_TRUE(actions.drag(*dial, Point{30, 0})) << actions.lastError();
    // A 30-point sideways drag adds 3 steps, so 2 becomes 5.
    EXPECT_EQ(dial->value, 5);
    EXPECT_EQ(describe(), "Speed\n(dial 5)\n");
    // A plain view takes none of it.
    auto plain = View::make<View>(Rect(120, 40, 50, 20));
    window->addSubview(plain);
    EXPECT_FALSE(actions.tap(*plain));
    EXPECT_FALSE(actions.drag(*plain, Point{30, 0}));
    EXPECT_FALSE(actions.type(*plain, "x"));
}

TEST(ScreenDescriptionTest, ControlCharactersAreEscapedAndOtherTextIsKept) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"one\ntwo\r\tthree", "one\\ntwo\\r\\tthree"},
        {"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
        {"\xc2\x9b"
         "2J \xc2\x85",
         "\\u009b2J \\u0085"},
        {"caf\xc3\xa9 \xe6\x96\xb0\xe5\x93\x81 \xc2\xa0", "caf\xc3\xa9 \xe6\x96\xb0\xe5\x93\x81 \xc2\xa0"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(ScreenDescription::escaped(text), shown) << text;
    }
}

}  // namespace
