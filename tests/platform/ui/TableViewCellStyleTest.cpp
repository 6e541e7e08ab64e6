/*
 * Checks TableViewCell layout for each style, the styles' fonts and colours, the pixels of the
 * disclosure chevron, and a TableView whose delegate supplies header and footer titles, heights
 * and views. Cell cases are laid out at 320 by 44, and their frames are compared within a
 * tolerance. Drawing cases render to PNG under the environment's home and check sampled pixels and
 * counts of pixels unlike a background colour. The titled table is built in its fixture
 * constructor, which reloads, runs the loop until idle and lays out, so each test starts from a
 * table already showing its content.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "platform/ui/Window.h"
#include "tests/support/GeometryExpectations.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"

using namespace platform;
using testsupport::kWhite;
using testsupport::near;
using testsupport::PngPixels;
using testsupport::RectNear;
using testsupport::Rgba;

namespace {

Picture pictureOfSize(int width, int height) {
    auto image = Image::decode(testsupport::makePngBytes(width, height));
    return Picture::fetched(std::make_shared<const Image>(*image), "http://127.0.0.1/picture.png");
}

// A 320 by 44 cell of the style showing "Title" and "Detail" (and the image when given), laid out.
std::shared_ptr<TableViewCell> makeCell(TableViewCellStyle style, std::optional<Size> image,
                                        TableViewCellAccessoryType accessory) {
    auto cell = View::make<TableViewCell>(style, "cell");
    cell->setFrame(Rect(0, 0, 320, 44));
    cell->textLabel()->setText("Title");
    cell->detailTextLabel()->setText("Detail");
    cell->imageView();
    if (image) {
        cell->imageView()->setImage(
            pictureOfSize(static_cast<int>(image->width), static_cast<int>(image->height)));
    }
    cell->setAccessoryType(accessory);
    cell->layoutIfNeeded();
    return cell;
}

TEST(TableViewCellStyleTest, StandardStylesPlaceTheImageTextAndDetailAsPhoneCellsDo) {
    using Style = TableViewCellStyle;
    using Accessory = TableViewCellAccessoryType;
    struct Case {
        const char* name;
        Style style;
        std::optional<Size> image;
        Accessory accessory;
        Rect content;
        std::optional<Rect> imageFrame;
        Rect text;
        std::optional<Rect> detail;  // nullopt: not shown
    };
    // "Title" in the system font of 17 is 46.75 wide, "Detail" 56.1; a line of 17 is 20 high, of
    // 12 is 14 high.
    const std::vector<Case> cases{
        {"default", Style::Default, std::nullopt, Accessory::None, Rect(0, 0, 320, 44), std::nullopt,
         Rect(15, 0, 290, 44), std::nullopt},
        {"default, image", Style::Default, Size{20, 20}, Accessory::None, Rect(0, 0, 320, 44),
         Rect(15, 12, 20, 20), Rect(50, 0, 255, 44), std::nullopt},
        {"default, tall image", Style::Default, Size{60, 88}, Accessory::None, Rect(0, 0, 320, 44),
         Rect(15, 0, 30, 44), Rect(60, 0, 245, 44), std::nullopt},
        {"default, disclosure", Style::Default, std::nullopt, Accessory::DisclosureIndicator,
         Rect(0, 0, 287, 44), std::nullopt, Rect(15, 0, 257, 44), std::nullopt},
        {"value 1", Style::Value1, std::nullopt, Accessory::None, Rect(0, 0, 320, 44), std::nullopt,
         Rect(15, 12, 46.75, 20), Rect(248.9, 12, 56.1, 20)},
        {"value 1, image, disclosure", Style::Value1, Size{20, 20}, Accessory::DisclosureIndicator,
         Rect(0, 0, 287, 44), Rect(15, 12, 20, 20), Rect(50, 12, 46.75, 20), Rect(215.9, 12, 56.1, 20)},
        {"subtitle", Style::Subtitle, std::nullopt, Accessory::None, Rect(0, 0, 320, 44), std::nullopt,
         Rect(15, 5, 290, 20), Rect(15, 25, 290, 14)},
        {"subtitle, image", Style::Subtitle, Size{20, 20}, Accessory::None, Rect(0, 0, 320, 44),
         Rect(15, 12, 20, 20), Rect(50, 5, 255, 20), Rect(50, 25, 255, 14)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cell = makeCell(c.style, c.image, c.accessory);
        // The tolerance absorbs the fractional text widths, such as 46.75 and 248.9.
        EXPECT_TRUE(RectNear(cell->contentView()->frame(), c.content, 1e-6));
        EXPECT_EQ(cell->textLabel()->superview(), cell->contentView().get());
        EXPECT_TRUE(RectNear(cell->textLabel()->frame(), c.text, 1e-6));
        // The detail label must be hidden exactly when the case expects no detail rect; the image
        // view is checked the same way below.
        EXPECT_EQ(cell->detailTextLabel()->isHidden(), !c.detail);
        if (c.detail) {
            EXPECT_TRUE(RectNear(cell->detailTextLabel()->frame(), *c.detail, 1e-6));
        }
        EXPECT_EQ(cell->imageView()->isHidden(), !c.imageFrame);
        if (c.imageFrame) {
            EXPECT_TRUE(RectNear(cell->imageView()->frame(), *c.imageFrame, 1e-6));
        }
    }
}

TEST(TableViewCellStyleTest, TextsUseTheStylesFontsAndColours) {
    struct Case {
        TableViewCellStyle style;
        double detailSize;
        Color detailColour;
    };
    // Value1 keeps the title's size of 17 for its detail in grey; Subtitle uses 12 in black.
    const std::vector<Case> cases{
        {TableViewCellStyle::Value1, 17, Color::fromBytes(142, 142, 147)},
        {TableViewCellStyle::Subtitle, 12, Color::black()},
    };
    for (const Case& c : cases) {
        auto cell = View::make<TableViewCell>(c.style);
        EXPECT_EQ(cell->textLabel()->font().size(), 17);
        EXPECT_EQ(cell->textLabel()->textColor(), Color::black());
        EXPECT_EQ(cell->detailTextLabel()->font().size(), c.detailSize);
        EXPECT_EQ(cell->detailTextLabel()->textColor(), c.detailColour);
    }
}

class CellPictureTest : public testsupport::EnvironmentTest {
protected:
    // The cell drawn on white; its pixels.
    std::unique_ptr<PngPixels> draw(TableViewCell& cell) {
        cell.setBackgroundColor(Color::white());
        const auto path = environment_.home() / "cell.png";
        if (!Renderer::renderToPng(cell, path)) {
            return nullptr;
        }
        return std::make_unique<PngPixels>(path);
    }
};

TEST_F(CellPictureTest, TheDisclosureIndicatorIsAGreyChevronAtTheRightEnd) {
    auto plain = makeCell(TableViewCellStyle::Default, std::nullopt, TableViewCellAccessoryType::None);
    // The title is blanked so that any ink near the right end can only come from the accessory.
    plain->textLabel()->setText("");
    auto pixels = draw(*plain);
    ASSERT_TRUE(pixels && pixels->ok());
    // Without an accessory, the rightmost 40 points are blank; this is the baseline for the next
    // cell.
    EXPECT_EQ(pixels->countUnlike(Rect(280, 0, 40, 44), kWhite, 30), 0);

    auto disclosed =
        makeCell(TableViewCellStyle::Default, std::nullopt, TableViewCellAccessoryType::DisclosureIndicator);
    disclosed->textLabel()->setText("");
    pixels = draw(*disclosed);
    ASSERT_TRUE(pixels && pixels->ok());
    // The chevron: 8 by 13 points, its tip 15 points in from the right edge, centred vertically.
    EXPECT_GT(pixels->countUnlike(Rect(296, 14, 10, 16), kWhite, 30), 40);
    EXPECT_TRUE(near(pixels->atPoint(304.5, 21.75), Rgba{199, 199, 204, 255}, 30));
    // The strip right of the tip, the band left of the chevron and the area above it all stay
    // white.
    EXPECT_EQ(pixels->countUnlike(Rect(307, 0, 13, 44), kWhite, 30), 0);
    EXPECT_EQ(pixels->countUnlike(Rect(280, 0, 14, 44), kWhite, 30), 0);
    EXPECT_EQ(pixels->countUnlike(Rect(296, 0, 10, 13), kWhite, 30), 0);
}

// One section of two rows with a header and a footer title.
class TitledRows : public TableViewDataSource, public TableViewDelegate {
public:
    int numberOfRowsInSection(TableView&, int) override { return 2; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath indexPath) override {
        auto cell = View::make<TableViewCell>(TableViewCellStyle::Value1);
        cell->textLabel()->setText("Row " + std::to_string(indexPath.row));
        cell->detailTextLabel()->setText("1.2 MB");
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int) override { return "Finished (2)"; }
    // The answers read these fields, so a test can change them between reloads.
    std::optional<std::string> titleForFooterInSection(TableView&, int) override { return footer; }
    std::optional<double> heightForFooterInSection(TableView&, int) override { return footerHeight; }
    std::shared_ptr<View> viewForFooterInSection(TableView&, int) override { return footerView; }

    // By default the footer has a title, while footerHeight unset and footerView null give no
    // answer for those.
    std::optional<std::string> footer = "2 packages";
    std::optional<double> footerHeight;
    std::shared_ptr<View> footerView;
};

class TitledTableTest : public testsupport::EnvironmentTest {
protected:
    TitledTableTest() {
        table->setBackgroundColor(Color::white());
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->makeKeyAndVisible();
        table->reloadData();
        // The loop runs to idle between the reload and the layout, before any test looks at the
        // table.
        environment_.loop().runUntilIdle();
        window->layoutIfNeeded();
    }

    // The table's subviews that show a title, with their frames and titles.
    std::vector<std::pair<Rect, std::string>> titleViews() const {
        std::vector<std::pair<Rect, std::string>> found;
        for (const auto& subview : table->subviews()) {
            if (auto* titled = dynamic_cast<TableViewHeaderFooterView*>(subview.get())) {
                found.emplace_back(titled->frame(), titled->textLabel()->text());
            }
        }
        return found;
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 200));
    std::shared_ptr<TableView> table = View::make<TableView>(Rect(0, 0, 320, 200));
    std::shared_ptr<TitledRows> rows = std::make_shared<TitledRows>();
};

TEST_F(TitledTableTest, HeaderAndFooterTitlesShowInTitleViews22PointsHigh) {
    // The header runs from 0 to 22, two 44-high rows from 22 to 110, and the footer from 110 to
    // 132, which is also the content height.
    EXPECT_EQ(titleViews(),
              (std::vector<std::pair<Rect, std::string>>{{Rect(0, 0, 320, 22), "Finished (2)"},
                                                         {Rect(0, 110, 320, 22), "2 packages"}}));
    EXPECT_EQ(table->contentSize(), (Size{320, 132}));
    EXPECT_TRUE(RectNear(table->rectForRowAtIndexPath(IndexPath{0, 0}), Rect(0, 22, 320, 44)));

    ScreenLookup lookup(window);
    ScreenDescription screen(lookup);
    screen.describeScreen(*window);
    // The description lists the header and footer titles first, then each row indented with its
    // index.
    EXPECT_EQ(screen.text(),
              "Finished (2)\n"
              "2 packages\n"
              "  0  Row 0  1.2 MB\n"
              "  1  Row 1  1.2 MB\n");
}

TEST_F(TitledTableTest, AnsweredHeightsAndViewsComeBeforeTheTitle) {
    // A height answered keeps the title at that height; a view of the delegate's replaces it; no
    // title and no height: no footer.
    rows->footerHeight = 30;
    table->reloadData();
    window->layoutIfNeeded();
    // An answered height of 30 replaces the default of 22 and keeps the title.
    EXPECT_EQ(titleViews().back(), (std::pair<Rect, std::string>{Rect(0, 110, 320, 30), "2 packages"}));

    rows->footerView = View::make<View>();
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(titleViews().size(), 1u);
    // The delegate's view takes the footer's place and frame, so only the header remains as a
    // title view.
    EXPECT_EQ(rows->footerView->frame(), Rect(0, 110, 320, 30));

    rows->footerView = nullptr;
    rows->footerHeight = std::nullopt;
    rows->footer = std::nullopt;
    table->reloadData();
    window->layoutIfNeeded();
    EXPECT_EQ(titleViews().size(), 1u);
    // With no footer at all, the content ends with the last row at 110.
    EXPECT_EQ(table->contentSize(), (Size{320, 110}));
}

TEST_F(TitledTableTest, TheTitleIsDrawnOnItsGreyBand) {
    const auto path = environment_.home() / "titled.png";
    ASSERT_TRUE(Renderer::renderToPng(*window, path));
    PngPixels pixels(path);
    ASSERT_TRUE(pixels.ok());
    const Rgba band{247, 247, 247, 255};
    // The band is sampled in the header at (5, 11) and in the footer at (300, 120).
    EXPECT_TRUE(near(pixels.atPoint(5, 11), band));
    EXPECT_TRUE(near(pixels.atPoint(300, 120), band));
    // Text in the title's room, none in the band's margin.
    EXPECT_GT(pixels.countUnlike(Rect(15, 0, 100, 22), band, 60), 20);
    EXPECT_GT(pixels.countUnlike(Rect(15, 110, 100, 22), band, 60), 20);
    // The first 14 points of the header band hold no text, so the title starts at the 15-point
    // margin.
    EXPECT_EQ(pixels.countUnlike(Rect(0, 0, 14, 22), band, 20), 0);
    // The rows' texts are drawn too: the title on the left, the detail against the right end.
    EXPECT_GT(pixels.countUnlike(Rect(15, 22, 60, 44), kWhite, 60), 20);
    EXPECT_GT(pixels.countUnlike(Rect(250, 22, 55, 44), kWhite, 60), 20);
}

TEST_F(TitledTableTest, EachRowDrawsTheSeparatorTheTableAsksFor) {
    // Rows 0 and 1 end at y 66 and 110 (under the 22-point header); the line is their bottom half
    // point, from x 15 to the right end.
    auto render = [&] {
        window->layoutIfNeeded();
        const auto path = environment_.home() / "rows.png";
        EXPECT_TRUE(Renderer::renderToPng(*window, path));
        return std::make_unique<PngPixels>(path);
    };
    struct Case {
        const char* what;
        TableViewCellSeparatorStyle style;
        std::optional<Color> colour;
        Rgba line;  // white: no line
    };
    // Each case sets both style and colour, because one table is reused across the cases and a
    // colour from an earlier case would otherwise stay.
    const Case cases[] = {
        {"standard", TableViewCellSeparatorStyle::SingleLine, std::nullopt, Rgba{200, 199, 204, 255}},
        {"own colour", TableViewCellSeparatorStyle::SingleLine, Color::fromBytes(231, 231, 231),
         Rgba{231, 231, 231, 255}},
        {"none", TableViewCellSeparatorStyle::None, std::nullopt, kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        table->setSeparatorStyle(c.style);
        table->setSeparatorColor(c.colour);
        const auto pixels = render();
        ASSERT_TRUE(pixels && pixels->ok());
        // 65.75 and 109.75 are the middle of the last half point of each row, where the line lies.
        for (double y : {65.75, 109.75}) {
            for (double x : {15.5, 160.0, 319.5}) {
                EXPECT_TRUE(near(pixels->atPoint(x, y), c.line, 4)) << x << ", " << y;
            }
            // At x 14.5 the line has not begun; it starts at 15.
            EXPECT_TRUE(near(pixels->atPoint(14.5, y), kWhite, 4)) << y;
            // One pixel of the 2x picture high.
            EXPECT_TRUE(near(pixels->atPoint(160, y - 0.5), kWhite, 4)) << y;
        }
    }
}

}  // namespace
