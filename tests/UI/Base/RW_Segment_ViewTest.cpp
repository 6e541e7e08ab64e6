/*
 * Tests RW_Segment_View, a segmented title bar. It puts one button per title into a horizontal
 * strip, draws a hairline under the buttons and a slider under the selected one, and tells a
 * delegate about new selections and re-selections. An owner sets the start index and the titles,
 * then calls greatButton for a scrolling strip or greatButtonNoScroll for a fixed one, and makeBar
 * keeps that order. In the scrolling form, up to three titles share the 320-point width; from four
 * on, each button is a third of it and the strip's offset follows the start index. The tests cover
 * layout, look, layout passes, taps, selection by code and an empty bar.
 */
#include "src/UI/Base/RW_Segment_View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "src/UI/Base/ColorHex.h"
#include "tests/support/GeometryExpectations.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Rect;
using testsupport::RectNear;

// The bar width; button widths and strip offsets in the cases are fractions of it.
constexpr double kBarWidth = 320;

// The titles are numbered, so each button's title can be matched to its index.
std::vector<std::string> segmentTitles(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back("分类" + std::to_string(i));
    }
    return out;
}

// Remembers what the bar tells it.
class RecordingSegmentDelegate : public RW_Segment_ViewDelegate {
public:
    // Records each index the bar reports as a new selection.
    bool segmentButChangWithIndex(long long index) override {
        changed.push_back(index);
        return true;
    }
    // Records each index the bar reports as tapped again while already selected.
    bool segmentSelectedCurrentButWithIndex(long long index) override {
        reselected.push_back(index);
        return true;
    }
    std::vector<long long> changed;
    std::vector<long long> reselected;
};

class RW_Segment_ViewTest : public testsupport::EnvironmentTest {
protected:
    // A bar built as an owner builds it: start index, titles, one build call.
    std::shared_ptr<RW_Segment_View> makeBar(int count, long long start, bool scrolling = true) {
        auto bar = platform::View::make<RW_Segment_View>(Rect(0, 0, kBarWidth, 40));
        // The start index is set before the build, and the build uses it to choose the selected
        // button, the slider position and the strip offset.
        bar->setCurrentIndex(start);
        bar->setButtonTitleArray(segmentTitles(count));
        if (scrolling) {
            bar->greatButton(segmentTitles(count));
        } else {
            bar->greatButtonNoScroll(segmentTitles(count));
        }
        return bar;
    }

    // Returns the selected flags in button order, so a whole selection can be compared at once.
    static std::vector<bool> selection(RW_Segment_View& bar) {
        std::vector<bool> selected;
        for (const auto& button : bar.buttonArray()) {
            selected.push_back(button->isSelected());
        }
        return selected;
    }
};

TEST_F(RW_Segment_ViewTest, LaysOutButtonsSliderAndStripForEachForm) {
    struct Case {
        int count;
        bool scrolling;
        long long start;
        double buttonWidth;
        // How many buttons the strip is scrolled by.
        int stripButtons;
        long long selected;
    };
    // The scrolling cases show that a start below 3 leaves the strip at 0. A later start scrolls
    // it by start - 1 buttons, capped at count - 3 so the last three stay in view. For example, 6
    // titles with start 4 scroll by 3 buttons, which is 320 points. A start past the end is
    // clamped before this.
    const Case cases[] = {
        {2, true, 0, kBarWidth / 2, 0, 0},
        {3, true, 1, kBarWidth / 3, 0, 1},
        {4, false, 3, kBarWidth / 4, 0, 3},
        // From four titles on three are visible and the strip scrolls.
        {5, true, 2, kBarWidth / 3, 0, 2},
        {5, true, 3, kBarWidth / 3, 2, 3},
        {5, true, 4, kBarWidth / 3, 2, 4},
        {6, true, 3, kBarWidth / 3, 2, 3},
        {6, true, 4, kBarWidth / 3, 3, 4},
        // A start beyond the titles selects the last one.
        {5, true, 9, kBarWidth / 3, 2, 4},
        {3, true, -2, kBarWidth / 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.count << " titles, start " << c.start << (c.scrolling ? "" : ", fixed"));
        auto bar = makeBar(c.count, c.start, c.scrolling);
        EXPECT_EQ(bar->currentIndex(), c.selected);

        ASSERT_EQ(bar->buttonArray().size(), static_cast<std::size_t>(c.count));
        for (int i = 0; i < c.count; ++i) {
            const auto& button = bar->buttonArray()[static_cast<std::size_t>(i)];
            // RectNear is used because a third of 320 is not exact in floating point.
            EXPECT_TRUE(RectNear(button->frame(), Rect(c.buttonWidth * i, 0, c.buttonWidth, 40)));
            EXPECT_EQ(button->tag(), i);
            EXPECT_EQ(button->currentTitle(), segmentTitles(c.count)[static_cast<std::size_t>(i)]);
            EXPECT_EQ(button->isSelected(), i == c.selected);
            EXPECT_EQ(button->superview(), bar->buttonScrollview().get());
        }

        const auto& strip = bar->buttonScrollview();
        EXPECT_EQ(strip->frame(), Rect(0, 0, kBarWidth, 40));
        // The content is as wide as all the buttons together; for five titles that is about 533.3
        // points.
        EXPECT_EQ(strip->contentSize(), platform::Size(c.buttonWidth * c.count, 40));
        EXPECT_DOUBLE_EQ(strip->contentOffset().x, c.buttonWidth * c.stripButtons);
        // The slider is 2 points high at y = 38, along the bottom of the selected button.
        EXPECT_TRUE(
            RectNear(bar->sliderLine()->frame(), Rect(c.buttonWidth * c.selected, 38, c.buttonWidth, 2)));
        // The slider is added last, over the hairline and the buttons.
        EXPECT_EQ(strip->subviews().back(), bar->sliderLine());
    }
}

TEST_F(RW_Segment_ViewTest, ButtonsHairlineAndSliderLookAsTheBarWants) {
    auto bar = makeBar(3, 1);
    const auto& strip = bar->buttonScrollview();
    // The strip bounces, hides its horizontal indicator and has the bar as its scroll delegate.
    EXPECT_TRUE(strip->bounces());
    EXPECT_FALSE(strip->showsHorizontalScrollIndicator());
    EXPECT_EQ(strip->delegate().lock().get(), static_cast<platform::ScrollViewDelegate*>(bar.get()));

    auto& button = *bar->buttonArray()[0];
    EXPECT_EQ(button.titleLabel().font(), platform::Font::named("Helvetica", 16));
    EXPECT_EQ(button.titleColorForState(platform::ControlStateNormal), colorWithHexString("#666666"));
    EXPECT_EQ(button.titleColorForState(platform::ControlStateSelected), colorWithHexString("#316cbc"));
    EXPECT_EQ(button.backgroundColor(), std::optional(platform::Color::white()));
    // The start index 1 selects button 1, so its current title colour is the selected one.
    EXPECT_EQ(bar->buttonArray()[1]->currentTitleColor(), colorWithHexString("#316cbc"));

    // Buttons, then the hairline, then the slider.
    ASSERT_EQ(strip->subviews().size(), 5u);
    // With three buttons, the hairline is subview 3.
    auto* hairline = dynamic_cast<platform::ImageView*>(strip->subviews()[3].get());
    ASSERT_NE(hairline, nullptr);
    // The hairline is 0.5 points high at y = 39 and runs across the whole bar.
    EXPECT_EQ(hairline->frame(), Rect(0, 39, kBarWidth, 0.5));
    EXPECT_EQ(hairline->imageName(), "news_line_center.png");
    ASSERT_TRUE(hairline->image().has_value());
    EXPECT_EQ(bar->sliderLine()->imageName(), "choose_line.png");
    EXPECT_TRUE(bar->sliderLine()->image().has_value());
}

// The strip is added to the bar during layout, not at build time, and repeated layout passes must
// not add it a second time.
TEST_F(RW_Segment_ViewTest, LayoutPassesPutTheStripIntoTheBarOnce) {
    auto window = platform::View::make<platform::Window>(Rect(0, 0, kBarWidth, 568));
    auto bar = makeBar(3, 0);
    EXPECT_TRUE(bar->subviews().empty());
    window->addSubview(bar);
    window->layoutIfNeeded();
    bar->setNeedsLayout();
    bar->layoutIfNeeded();
    ASSERT_EQ(bar->subviews().size(), 1u);
    EXPECT_EQ(bar->subviews().front(), bar->buttonScrollview());
}

TEST_F(RW_Segment_ViewTest, TappingAnotherTitleSelectsItAndTellsTheDelegateWithoutMovingAnything) {
    auto bar = makeBar(5, 3);
    auto delegate = std::make_shared<RecordingSegmentDelegate>();
    bar->setDelegate(delegate);
    const Rect slider = bar->sliderLine()->frame();
    const platform::Point offset = bar->buttonScrollview()->contentOffset();

    // From start 3, tapping button 4 reports 4 as a new selection.
    EXPECT_TRUE(bar->buttonArray()[4]->tap());
    EXPECT_EQ(bar->currentIndex(), 4);
    EXPECT_EQ(selection(*bar), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_EQ(delegate->changed, (std::vector<long long>{4}));
    EXPECT_TRUE(delegate->reselected.empty());
    EXPECT_EQ(bar->sliderLine()->frame(), slider);
    EXPECT_EQ(bar->buttonScrollview()->contentOffset(), offset);

    // The selected title again: only the re-selection is told; the selection stays.
    EXPECT_TRUE(bar->buttonArray()[4]->tap());
    EXPECT_EQ(delegate->changed, (std::vector<long long>{4}));
    EXPECT_EQ(delegate->reselected, (std::vector<long long>{4}));
    EXPECT_EQ(bar->currentIndex(), 4);

    // The same rule for an index given by code; one no button has is ignored.
    bar->changeVerticalButton(0);
    // With five titles, indices 5 and -1 have no button, so they change nothing and report
    // nothing.
    bar->changeVerticalButton(5);
    bar->changeVerticalButton(-1);
    EXPECT_EQ(delegate->changed, (std::vector<long long>{4, 0}));
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST_F(RW_Segment_ViewTest, WithoutAnAnsweringDelegateTapsStillSelect) {
    auto bar = makeBar(3, 0);
    // A delegate that answers neither method, then none at all (the delegate has gone).
    auto silent = std::make_shared<RW_Segment_ViewDelegate>();
    bar->setDelegate(silent);
    EXPECT_TRUE(bar->buttonArray()[2]->tap());
    EXPECT_TRUE(bar->buttonArray()[2]->tap());
    EXPECT_EQ(bar->currentIndex(), 2);
    // Resetting the only owner leaves the bar with no delegate for the next tap.
    silent.reset();
    EXPECT_TRUE(bar->buttonArray()[1]->tap());
    EXPECT_EQ(selection(*bar), (std::vector<bool>{false, true, false}));
}

// Before any build there are no buttons, so selecting 2 keeps index 1. Unlike a tap or
// changeVerticalButton, changeButtonSelected never tells the delegate, and indices with no button
// are ignored.
TEST_F(RW_Segment_ViewTest, SelectingByCodeNeedsButtonsAndAnIndexOneHas) {
    auto bar = platform::View::make<RW_Segment_View>(Rect(0, 0, kBarWidth, 40));
    auto delegate = std::make_shared<RecordingSegmentDelegate>();
    bar->setDelegate(delegate);
    bar->setCurrentIndex(1);
    bar->changeButtonSelected(2);
    EXPECT_EQ(bar->currentIndex(), 1);

    bar->setButtonTitleArray(segmentTitles(3));
    bar->greatButton(segmentTitles(3));
    bar->changeButtonSelected(7);
    bar->changeButtonSelected(-1);
    EXPECT_EQ(bar->currentIndex(), 1);
    EXPECT_EQ(selection(*bar), (std::vector<bool>{false, true, false}));
    bar->changeButtonSelected(0);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(selection(*bar), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(delegate->changed.empty());
}

// With no titles, the start index 2 falls back to 0. The slider's frame must still be finite, and
// the strip's content is 0 x 40 with no offset. Selecting 0 by code then leaves the index at 0.
TEST_F(RW_Segment_ViewTest, NoTitlesBuildAnEmptyBarWithFiniteFrames) {
    for (const bool scrolling : {true, false}) {
        SCOPED_TRACE(scrolling);
        auto bar = makeBar(0, 2, scrolling);
        EXPECT_TRUE(bar->buttonArray().empty());
        EXPECT_EQ(bar->currentIndex(), 0);
        const Rect slider = bar->sliderLine()->frame();
        EXPECT_TRUE(std::isfinite(slider.minX()) && std::isfinite(slider.width()));
        EXPECT_EQ(bar->buttonScrollview()->contentSize(), platform::Size(0, 40));
        EXPECT_EQ(bar->buttonScrollview()->contentOffset(), platform::Point(0, 0));
        bar->changeVerticalButton(0);
        EXPECT_EQ(bar->currentIndex(), 0);
    }
}

}  // namespace
}  // namespace marlevo
