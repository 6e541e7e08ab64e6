#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GestureDriver.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Window.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;

namespace {

// Three sections of 3, 4 and 10 rows of 44 points under 30-point headers, no footers in the plain
// style. In the content: section 0 spans 0-162 (rows from 30), section 1 162-368 (rows from 192),
// section 2 368-838 (rows from 398).
class Sections : public TableViewDataSource, public TableViewDelegate {
public:
    std::vector<int> counts{3, 4, 10};
    std::vector<std::shared_ptr<View>> headers;

    Sections() {
        const Color colours[] = {Color::red(), Color::blue(), Color::black()};
        for (int s = 0; s < 3; ++s) {
            auto header = View::make(Rect(0, 0, 320, 30));
            header->setTag(100 + s);
            header->setBackgroundColor(colours[s]);
            headers.push_back(header);
        }
    }

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(TableView&, int section) override {
        return counts.at(static_cast<std::size_t>(section));
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = View::make<TableViewCell>(TableViewCellStyle::Default, "Row");
        }
        cell->setTag(1000 * (indexPath.section + 1) + indexPath.row);
        cell->setBackgroundColor(Color::fromBytes(0, 255, 0));
        return cell;
    }
    std::optional<double> heightForHeaderInSection(TableView&, int) override { return 30; }
    std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) override {
        return headers.at(static_cast<std::size_t>(section));
    }
};

class TableViewSectionHeaderTest : public testsupport::EnvironmentTest {
protected:
    std::shared_ptr<TableView> makeTable(TableViewStyle style = TableViewStyle::Plain) {
        window = View::make<Window>(Rect(0, 0, 320, 568));
        window->setBackgroundColor(Color::white());
        auto table = View::make<TableView>(Rect(0, 64, 320, 400), style);
        table->setClipsToBounds(true);
        table->setDataSource(sections);
        table->setDelegate(sections);
        window->addSubview(table);
        table->reloadData();
        return table;
    }

    // The tops of the three header views, in content coordinates.
    std::vector<double> headerTops() const {
        std::vector<double> tops;
        for (const auto& header : sections->headers) {
            tops.push_back(header->frame().y());
        }
        return tops;
    }

    std::shared_ptr<Sections> sections = std::make_shared<Sections>();
    std::shared_ptr<Window> window;
};

struct PinCase {
    double offset;
    std::vector<double> tops;
};

}  // namespace

TEST_F(TableViewSectionHeaderTest, PlainHeadersPinAtTheTopAndArePushedByTheNextSection) {
    auto table = makeTable();
    EXPECT_EQ(table->contentSize(), (Size{320, 838}));
    const std::vector<PinCase> cases = {
        {0, {0, 162, 368}},      // at the top: every header in its place
        {-20, {0, 162, 368}},    // pulled down past the top: nothing pins above its place
        {50, {50, 162, 368}},    // section 0 pinned
        {132, {132, 162, 368}},  // section 0's header meets the end of its section
        {150, {132, 162, 368}},  // pushed up by section 1's header, 18 points out of sight
        {162, {132, 162, 368}},  // section 1 reaches the top
        {200, {132, 200, 368}},  // section 1 pinned
        {338, {132, 338, 368}}, {360, {132, 338, 368}},  // pushed up by section 2
        {400, {132, 338, 400}}, {438, {132, 338, 438}},  // the bottom
        {120, {120, 162, 368}},                          // and back up
        {0, {0, 162, 368}},
    };
    for (const PinCase& c : cases) {
        table->setContentOffset(Point{0, c.offset});
        EXPECT_EQ(headerTops(), c.tops) << "offset " << c.offset;
    }
    // Width and height stay; the header's place in the content is unchanged.
    table->setContentOffset(Point{0, 200});
    EXPECT_EQ(sections->headers[1]->frame(), Rect(0, 200, 320, 30));
    EXPECT_EQ(table->rectForHeaderInSection(1), Rect(0, 162, 320, 30));
    // A reload while scrolled puts the headers where the offset wants them at once.
    table->reloadData();
    EXPECT_EQ(headerTops(), (std::vector<double>{132, 200, 368}));
    table->layoutIfNeeded();
    EXPECT_EQ(headerTops(), (std::vector<double>{132, 200, 368}));
}

TEST_F(TableViewSectionHeaderTest, HeadersPinBelowTheTopInset) {
    auto table = makeTable();
    table->setContentInset(EdgeInsets{64, 0, 0, 0});
    const std::vector<PinCase> cases = {
        {-64, {0, 162, 368}},
        {0, {64, 162, 368}},
        {100, {132, 164, 368}},
    };
    for (const PinCase& c : cases) {
        table->setContentOffset(Point{0, c.offset});
        EXPECT_EQ(headerTops(), c.tops) << "offset " << c.offset;
    }
}

TEST_F(TableViewSectionHeaderTest, GroupedHeadersScrollWithTheirRows) {
    // Grouped sections end with a 10-point footer: section 1 starts at 172.
    auto table = makeTable(TableViewStyle::Grouped);
    for (double offset : {0.0, 50.0, 200.0, 400.0}) {
        table->setContentOffset(Point{0, offset});
        EXPECT_EQ(headerTops(), (std::vector<double>{0, 172, 388})) << "offset " << offset;
    }
}

TEST_F(TableViewSectionHeaderTest, DraggedAndAnimatedScrollsMoveThePinnedHeaders) {
    auto table = makeTable();
    table->beginDragging();
    table->dragMove(Point{0, -100});
    EXPECT_EQ(headerTops(), (std::vector<double>{100, 162, 368}));
    table->dragMove(Point{0, -180});
    EXPECT_EQ(headerTops(), (std::vector<double>{132, 180, 368}));
    table->endDragging(Point{0, 0});
    EXPECT_EQ(table->contentOffset(), (Point{0, 180}));
    EXPECT_EQ(headerTops(), (std::vector<double>{132, 180, 368}));

    // Released with speed: the deceleration carries on for 0.3 s on the clock.
    table->drag(Point{0, -100}, Point{0, -200});
    environment_.advance(1);
    EXPECT_EQ(table->contentOffset(), (Point{0, 350}));
    EXPECT_EQ(headerTops(), (std::vector<double>{132, 338, 368}));

    table->setContentOffset(Point{0, 0}, true);
    environment_.advance(0.15);
    const double midway = table->contentOffset().y;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 350);
    EXPECT_EQ(headerTops()[0], std::min(midway, 132.0));
    environment_.advance(0.2);
    EXPECT_EQ(headerTops(), (std::vector<double>{0, 162, 368}));
}

TEST_F(TableViewSectionHeaderTest, TouchesOnAPinnedHeaderLandOnTheHeader) {
    auto table = makeTable();
    auto tap = std::make_shared<TapGestureRecognizer>();
    sections->headers[1]->addGestureRecognizer(tap);
    table->setContentOffset(Point{0, 200});
    // Window points: the table's top is at 64, so section 1's pinned header spans 64-94; row (1, 0)
    // spans content 192-236 (window 56-100) under it, row (1, 1) content 236-280 (window 100-144).
    struct HitCase {
        double y;
        int tag;
    };
    for (const HitCase& c : std::vector<HitCase>{{66, 101}, {93, 101}, {95, 2000}, {110, 2001}}) {
        View* hit = window->hitTest(Point{160, c.y});
        ASSERT_NE(hit, nullptr) << "at " << c.y;
        // A touch on a cell lands on the cell or one of its subviews.
        View* tagged = hit;
        while (tagged != nullptr && tagged->tag() == 0) {
            tagged = tagged->superview();
        }
        ASSERT_NE(tagged, nullptr) << "at " << c.y;
        EXPECT_EQ(tagged->tag(), c.tag) << "at " << c.y;
    }
    const auto outcome = GestureDriver::simulateTap(*window, Point{160, 70});
    EXPECT_EQ(outcome.hitView, sections->headers[1].get());
    EXPECT_EQ(outcome.recognized, std::vector<GestureRecognizer*>{tap.get()});
}

TEST_F(TableViewSectionHeaderTest, ThePictureShowsThePinnedHeaderOverTheRows) {
    auto table = makeTable();
    table->setContentOffset(Point{0, 150});
    const auto folder = testsupport::makeTemporaryFolder();
    const auto path = folder / "table.png";
    ASSERT_TRUE(Renderer::renderToPng(*window, path).ok);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The colour (0xRRGGBB) of the pixel at a window point, in a picture of scale 2.
    auto colourAt = [&](double x, double y) {
        const unsigned char* data = cairo_image_surface_get_data(png);
        const int stride = cairo_image_surface_get_stride(png);
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<int>(y * 2) * stride);
        return row[static_cast<int>(x * 2)] & 0xFFFFFF;
    };
    // Section 0's header shows its last 12 points at the table's top (window 64-76), section 1's
    // header follows (76-106), then green rows; above and below the table the white window.
    struct PixelCase {
        double y;
        std::uint32_t colour;
    };
    for (const PixelCase& c : std::vector<PixelCase>{{60, 0xFFFFFF},
                                                     {66, 0xFF0000},
                                                     {74, 0xFF0000},
                                                     {78, 0x0000FF},
                                                     {104, 0x0000FF},
                                                     {120, 0x00FF00},
                                                     {470, 0xFFFFFF}}) {
        EXPECT_EQ(colourAt(160, c.y), c.colour) << "at " << c.y;
    }
    cairo_surface_destroy(png);
    std::filesystem::remove_all(folder);
}
