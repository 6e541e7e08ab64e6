/*
 * Tests ImageViewForScrollView, which, once installed, refuses a zero alpha on image views shaped
 * like a scroll indicator in a scroll view whose content overflows, so the indicator stays
 * visible. A vertical indicator is kept only in untagged scroll views with content taller than the
 * view. A horizontal one is kept only in a scroll view with tag 836914 and content wider than the
 * view. The helpers build a real table or paging scroll view, scroll it, let time pass and read
 * the indicator's alpha. The table-driven test calls allowsAlpha directly on hand-made image
 * views.
 */
#include "src/UI/Base/ImageViewForScrollView.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Point;
using platform::Rect;
using platform::Size;
using platform::View;

// Gives a fixed number of rows and reuses cells with the identifier "row", so the table fills with
// default-style cells.
class Rows : public platform::TableViewDataSource {
public:
    explicit Rows(int rows) : count(rows) {}
    int count;
    int numberOfRowsInSection(platform::TableView&, int) override { return count; }
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   platform::IndexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        return cell ? cell
                    : View::make<platform::TableViewCell>(platform::TableViewCellStyle::Default, "row");
    }
};

class ImageViewForScrollViewTest : public testsupport::EnvironmentTest {
protected:
    // Installed before each test so the alpha rule applies to the indicators each test creates.
    void SetUp() override { ImageViewForScrollView::install(); }

    // The alpha of a 440-high table's indicator after the user dragged it and it came to rest.
    double indicatorAlphaAfterDrag(int rowCount, int tag = 0) {
        auto rows = std::make_shared<Rows>(rowCount);
        auto table = View::make<platform::TableView>(Rect(0, 0, 320, 440));
        table->setTag(tag);
        table->setDataSource(rows);
        table->reloadData();
        // The drag makes the indicator appear. The 2 s advance lets scrolling settle and the
        // indicator's fade-out be attempted.
        table->drag(Point{0, -100}, Point{0, -300});
        environment_.advance(2);
        const auto& indicator = table->verticalScrollIndicator();
        EXPECT_TRUE(indicator);
        // -1 stands for a missing indicator, which the EXPECT above also reports.
        return indicator ? indicator->alpha() : -1;
    }

    double horizontalAlphaAfterSwipe(int tag) {
        auto pager = View::make<platform::ScrollView>(Rect(0, 0, 320, 200));
        pager->setTag(tag);
        pager->setContentSize(Size{960, 200});
        pager->setPagingEnabled(true);
        // Paging to page 1 of 960-point content shows the horizontal indicator, and the later
        // advance lets its fade be attempted.
        pager->swipeToPage(1);
        environment_.advance(2);
        const auto& indicator = pager->horizontalScrollIndicator();
        EXPECT_TRUE(indicator);
        return indicator ? indicator->alpha() : -1;
    }
};

TEST_F(ImageViewForScrollViewTest, TableWhoseRowsFitFadesItsIndicatorOneWithMoreRowsKeepsIt) {
    // The row counts and comments show 44-point rows: 5 rows make 220 points, 10 make exactly 440,
    // which does not count as overflowing, and 30 make 1320.
    EXPECT_EQ(indicatorAlphaAfterDrag(5), 0);      // 220 points of rows in 440
    EXPECT_EQ(indicatorAlphaAfterDrag(10), 0);     // exactly as high as the table
    EXPECT_EQ(indicatorAlphaAfterDrag(30), 1);     // 1320 points of rows
    EXPECT_EQ(indicatorAlphaAfterDrag(30, 7), 0);  // a tagged table fades as usual
}

TEST_F(ImageViewForScrollViewTest, HorizontalIndicatorStaysOnlyOnTheMarkedScrollView) {
    // Only the scroll view tagged 836914 keeps its horizontal indicator after the swipe; the
    // untagged one fades to 0.
    EXPECT_EQ(horizontalAlphaAfterSwipe(836914), 1);
    EXPECT_EQ(horizontalAlphaAfterSwipe(0), 0);
}

// Each allowed case changes one condition of a refused case. A change is refused only when all of
// these hold: the alpha is exactly 0; the mask is exactly the flexible left margin (vertical) or
// the flexible top margin (horizontal); the image is under ten points thick and not square; the
// content is strictly larger than the 100 x 100 view along that axis; and the tag matches.
TEST_F(ImageViewForScrollViewTest, RefusesOnlyAZeroAlphaOfWhatLooksLikeAnOverflowingIndicator) {
    constexpr int kH = 836914;
    constexpr auto kLeft = platform::AutoresizingFlexibleLeftMargin;
    constexpr auto kTop = platform::AutoresizingFlexibleTopMargin;
    const struct {
        const char* name;
        int tag;
        std::uint32_t mask;
        Rect frame;
        Size content;  // of a 100 x 100 scroll view
        double alpha;
        bool allowed;
    } cases[] = {
        {"vertical indicator, tall content", 0, kLeft, Rect(95, 2, 3, 40), Size{100, 101}, 0, false},
        {"an alpha other than 0", 0, kLeft, Rect(95, 2, 3, 40), Size{100, 101}, 0.5, true},
        {"content as high as the view", 0, kLeft, Rect(95, 2, 3, 40), Size{100, 100}, 0, true},
        {"another mask flag too", 0, kLeft | platform::AutoresizingFlexibleHeight, Rect(95, 2, 3, 40),
         Size{100, 101}, 0, true},
        {"ten points wide", 0, kLeft, Rect(90, 2, 10, 40), Size{100, 101}, 0, true},
        {"square", 0, kLeft, Rect(95, 2, 3, 3), Size{100, 101}, 0, true},
        {"tagged scroll view", 5, kLeft, Rect(95, 2, 3, 40), Size{100, 101}, 0, true},
        {"horizontal indicator, wide content", kH, kTop, Rect(2, 95, 40, 3), Size{101, 100}, 0, false},
        {"horizontal, content as wide", kH, kTop, Rect(2, 95, 40, 3), Size{100, 100}, 0, true},
        {"horizontal, untagged", 0, kTop, Rect(2, 95, 40, 3), Size{101, 100}, 0, true},
        {"horizontal, ten points high", kH, kTop, Rect(2, 90, 40, 10), Size{101, 100}, 0, true},
        {"vertical shape in the marked view", kH, kLeft, Rect(95, 2, 3, 40), Size{101, 101}, 0, true},
    };
    // Each case gets a new scroll view, so one case's tag and content size cannot affect the next.
    for (const auto& c : cases) {
        auto scrollView = View::make<platform::ScrollView>(Rect(0, 0, 100, 100));
        scrollView->setTag(c.tag);
        scrollView->setContentSize(c.content);
        auto image = View::make<platform::ImageView>(c.frame);
        image->setAutoresizingMask(c.mask);
        scrollView->addSubview(image);
        EXPECT_EQ(ImageViewForScrollView::allowsAlpha(*image, c.alpha), c.allowed) << c.name;
        image->setAlpha(c.alpha);
        // A refused change leaves the alpha at its starting value, 1.
        EXPECT_EQ(image->alpha(), c.allowed ? c.alpha : 1) << c.name;
    }

    // Outside a scroll view every change goes ahead.
    auto loose = View::make<platform::ImageView>(Rect(95, 2, 3, 40));
    loose->setAutoresizingMask(kLeft);
    EXPECT_TRUE(ImageViewForScrollView::allowsAlpha(*loose, 0));
    // Even placed in a plain view rather than a scroll view, the zero alpha is applied.
    auto plain = View::make<View>(Rect(0, 0, 100, 100));
    plain->addSubview(loose);
    loose->setAlpha(0);
    EXPECT_EQ(loose->alpha(), 0);
}

}  // namespace
}  // namespace marlevo
