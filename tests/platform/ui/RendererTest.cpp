/*
 * Renders view trees through Renderer into PNG files and bytes and checks pixels with PngPixels.
 * The areas covered are default double scale, borders, hidden views, text measurement and
 * alignment, coloured ranges, scroll clipping, corners, alpha, masking, stretchable pictures,
 * fetched and placeholder images, and text inputs. It also covers failures that log instead of
 * writing, and textsOnScreen's per-line ink and backdrop. The fixture makes a temporary resources
 * folder holding a 6 by 4 dot.png and an orange 320 by 568 window. add() puts subviews on the
 * window, and render() keeps the output path in path_ for reading back.
 */
#include "platform/ui/Renderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"

using namespace platform;
using testsupport::kWhite;
using testsupport::near;
using testsupport::PngPixels;
using testsupport::Rgba;

namespace {

// Mixed CJK text used to check glyph coverage and the pinned font family.
constexpr const char* kTabTitles = "首页 资讯 应用 我的";

const Rgba kOrange{255, 128, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
// The colour that makePng pictures show once drawn, as the picture checks below expect.
const Rgba kPngGrey{128, 128, 128, 255};

class RendererTest : public testsupport::EnvironmentTest {
protected:
    RendererTest() {
        folder_ = testsupport::makeTemporaryFolder();
        environment_.env().setResources(folder_);
        // Written into the resources folder so that setImageNamed("dot") can find it.
        std::ofstream(folder_ / "dot.png", std::ios::binary) << testsupport::makePng(6, 4);
        window_ = View::make<Window>(Rect(0, 0, 320, 568));
        window_->setBackgroundColor(Color::fromBytes(255, 128, 0));
    }
    ~RendererTest() override {
        std::error_code ignored;
        // The error_code overload reports failure instead of throwing, which matters in a
        // destructor.
        std::filesystem::remove_all(folder_, ignored);
    }

    template <typename T = View>
    std::shared_ptr<T> add(Rect frame, std::optional<Color> background = std::nullopt) {
        auto view = View::make<T>(frame);
        // Passing nullopt leaves the view with no background, so the orange window shows through.
        view->setBackgroundColor(background);
        window_->addSubview(view);
        return view;
    }

    // No scale is passed here, and the first test shows the default is two pixels per point.
    RenderResult render(const View& view, const std::string& name = "out.png") {
        path_ = folder_ / name;
        return Renderer::renderToPng(view, path_);
    }

    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::shared_ptr<Window> window_;
};

}  // namespace

TEST_F(RendererTest, WindowRendersAtTwicePointSizeWithItsViewsAndNoUnknownGlyphs) {
    // A 4-point red border on a blue view. The checks at x 21 and 19 and at y 158.5 show the
    // border is drawn inside the frame from 20 to 24 and 156 to 160.
    auto boxed = add(Rect(20, 100, 100, 60), Color::blue());
    boxed->layer().borderWidth = 4;
    boxed->layer().borderColor = Color::red();
    add(Rect(200, 100, 80, 60), Color::green())->setHidden(true);

    auto label = add<Label>(Rect(20, 200, 280, 30), Color::white());
    label->setText(kTabTitles);
    label->setFont(Font::systemFont(16));

    auto button = add<Button>(Rect(20, 260, 120, 44), Color::blue());
    button->setTitle("确定");
    button->setTitleColor(Color::white());
    auto image = add<ImageView>(Rect(200, 260, 40, 40));
    ASSERT_TRUE(image->setImageNamed("dot"));
    // Lays out before rendering so the label and button are measured with their fonts.
    window_->layoutIfNeeded();

    const RenderResult result = render(*window_);
    ASSERT_TRUE(result.ok);
    // 320 by 568 points at twice the size gives 640 by 1136 pixels.
    EXPECT_EQ(result.width, 640);
    EXPECT_EQ(result.height, 1136);
    EXPECT_EQ(result.unknownGlyphs, 0);
    ASSERT_TRUE(std::filesystem::exists(path_));

    const PngPixels png(path_);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 640);
    EXPECT_EQ(png.height(), 1136);
    EXPECT_TRUE(near(png.atPoint(5, 5), kOrange));
    // atPoint works in points and doubles them, so 319.5 lands on the last pixel column and row.
    EXPECT_TRUE(near(png.atPoint(319.5, 567.5), kOrange));
    // The bordered view: blue inside, its red border inside its frame, orange just outside.
    EXPECT_TRUE(near(png.atPoint(70, 130), kBlue));
    EXPECT_TRUE(near(png.atPoint(21, 130), kRed));
    EXPECT_TRUE(near(png.atPoint(70, 158.5), kRed));
    EXPECT_TRUE(near(png.atPoint(19, 130), kOrange));
    // The hidden view leaves the background.
    EXPECT_TRUE(near(png.atPoint(240, 130), kOrange));
    EXPECT_EQ(png.countUnlike(Rect(200, 100, 80, 60), kOrange), 0);
    // The label's text is drawn in its left part (measured 154.4 wide) and nothing beyond.
    EXPECT_GT(png.countUnlike(Rect(20, 200, 156, 30), kWhite), 200);
    EXPECT_EQ(png.countUnlike(Rect(190, 200, 110, 30), kWhite), 0);
    // The button's white title on its blue background, the picture stretched over its view.
    EXPECT_GT(png.countUnlike(Rect(20, 260, 120, 44), kBlue), 50);
    EXPECT_TRUE(near(png.atPoint(22, 262), kBlue));
    // The 6 by 4 picture is stretched over 40 by 40 points: its grey reaches the corners at
    // 201,261 and 239,299 and stops before 241.
    EXPECT_TRUE(near(png.atPoint(201, 261), kPngGrey));
    EXPECT_TRUE(near(png.atPoint(239, 299), kPngGrey));
    EXPECT_TRUE(near(png.atPoint(241, 280), kOrange));
}

TEST_F(RendererTest, PinnedFamilyDrawsChineseAndLatin) {
    EXPECT_EQ(Renderer::resolvedFontFamily(kTabTitles), Renderer::kFontFamily);
    // Latin text too, rather than whatever sans family the machine prefers.
    EXPECT_EQ(Renderer::resolvedFontFamily("Marlevo 2.0"), Renderer::kFontFamily);
    // Empty text resolves to an empty family name rather than the pinned one.
    EXPECT_EQ(Renderer::resolvedFontFamily(""), "");
}

TEST_F(RendererTest, AlignmentPlacesEachLineWhereTheMeasurementPutsIt) {
    auto right = add<Label>(Rect(0, 0, 300, 40), Color::white());
    right->setText("应用");
    right->setFont(Font::boldSystemFont(20));
    right->setTextAlignment(TextAlignment::Right);
    auto centred = add<Label>(Rect(0, 50, 300, 80), Color::white());
    centred->setText("资讯\n我的");
    centred->setNumberOfLines(0);
    centred->setFont(Font::systemFont(20));
    centred->setTextAlignment(TextAlignment::Center);

    const RenderResult result = render(*window_);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.unknownGlyphs, 0);
    const PngPixels png(path_);
    // Right: 40 points of text at the right edge.
    EXPECT_EQ(png.countUnlike(Rect(0, 0, 255, 40), kWhite), 0);
    EXPECT_GT(png.countUnlike(Rect(258, 0, 42, 40), kWhite), 100);
    // Centre: two lines of 24 points, centred in 80 points: from 66 to 114.
    EXPECT_EQ(png.countUnlike(Rect(0, 50, 125, 80), kWhite), 0);
    EXPECT_EQ(png.countUnlike(Rect(175, 50, 125, 80), kWhite), 0);
    EXPECT_EQ(png.countUnlike(Rect(0, 50, 300, 14), kWhite), 0);
    EXPECT_EQ(png.countUnlike(Rect(0, 116, 300, 14), kWhite), 0);
    // Each sampled band is one 24-point line, the first starting at 66 and the second at 90.
    EXPECT_GT(png.countUnlike(Rect(130, 66, 40, 24), kWhite), 50);
    EXPECT_GT(png.countUnlike(Rect(130, 90, 40, 24), kWhite), 50);
}

TEST_F(RendererTest, ColouredRangeDrawsInItsColour) {
    auto label = add<Label>(Rect(0, 0, 200, 40), Color::white());
    label->setText("首页资讯");
    label->setFont(Font::systemFont(30));
    // Starting at character 2 for 2 characters, the second pair is red. At size 30 the first pair
    // ends near x 60, where the red region is split.
    label->setColoredRange(ColoredRange{2, 2, Color::red()});

    ASSERT_TRUE(render(*window_).ok);
    const PngPixels png(path_);
    auto reddish = [&](Rect rect) {
        int count = 0;
        // Converts the point rectangle to pixels at scale 2 before scanning.
        for (int y = static_cast<int>(rect.minY() * 2); y < static_cast<int>(rect.maxY() * 2); ++y) {
            for (int x = static_cast<int>(rect.minX() * 2); x < static_cast<int>(rect.maxX() * 2); ++x) {
                const Rgba p = png.at(x, y);
                // A loose red test, so anti-aliased red edges still count.
                if (p.r > 200 && p.g < 120 && p.b < 120) {
                    ++count;
                }
            }
        }
        return count;
    };
    EXPECT_EQ(reddish(Rect(0, 0, 60, 40)), 0);
    EXPECT_GT(png.countUnlike(Rect(0, 0, 60, 40), kWhite), 50);
    EXPECT_GT(reddish(Rect(60, 0, 60, 40)), 50);
}

TEST_F(RendererTest, ScrolledContentMovesAndIsClipped) {
    auto scroll = add<ScrollView>(Rect(0, 400, 320, 100), Color::white());
    scroll->setClipsToBounds(true);
    scroll->setContentSize(Size{320, 300});
    auto top = View::make(Rect(0, 0, 320, 50));
    top->setBackgroundColor(Color::red());
    auto middle = View::make(Rect(0, 50, 320, 50));
    middle->setBackgroundColor(Color::blue());
    auto low = View::make(Rect(0, 100, 320, 200));
    low->setBackgroundColor(Color::green());
    scroll->addSubview(top);
    scroll->addSubview(middle);
    scroll->addSubview(low);
    // An offset of 50 scrolls the red view out above the frame. Point 401 falls on the blue view
    // at content y 51, and 460 on the green at content y 110. Rows 399 and 501 lie outside the
    // clipped frame.
    scroll->setContentOffset(Point{0, 50});

    ASSERT_TRUE(render(*window_).ok);
    const PngPixels png(path_);
    EXPECT_TRUE(near(png.atPoint(160, 401), kBlue));
    EXPECT_TRUE(near(png.atPoint(160, 460), kGreen));
    EXPECT_TRUE(near(png.atPoint(160, 399), kOrange));
    EXPECT_TRUE(near(png.atPoint(160, 501), kOrange));
}

TEST_F(RendererTest, CornersAlphaAndMasking) {
    auto rounded = add(Rect(0, 0, 100, 100), Color::blue());
    // Radius 30 cuts the corner at 1,1 to orange, while 50,1 on the straight top edge stays blue.
    rounded->layer().cornerRadius = 30;
    auto faded = add(Rect(120, 0, 100, 100), Color::white());
    faded->setAlpha(0.5);
    auto masked = add(Rect(0, 120, 100, 100), Color::white());
    masked->layer().cornerRadius = 40;
    masked->layer().masksToBounds = true;
    // The red view overhangs on every side, and masksToBounds with radius 40 trims it to the
    // rounded frame, leaving the corner at 1,121 orange.
    auto inner = View::make(Rect(-50, -50, 300, 300));
    inner->setBackgroundColor(Color::red());
    masked->addSubview(inner);
    auto unclipped = add(Rect(120, 120, 50, 50), Color::white());
    // It spans 40 to 70 in a 50-point superview, so with no clipping it draws out to absolute
    // 185,185.
    auto spill = View::make(Rect(40, 40, 30, 30));
    spill->setBackgroundColor(Color::green());
    unclipped->addSubview(spill);

    ASSERT_TRUE(render(*window_).ok);
    const PngPixels png(path_);
    EXPECT_TRUE(near(png.atPoint(1, 1), kOrange));
    EXPECT_TRUE(near(png.atPoint(50, 50), kBlue));
    EXPECT_TRUE(near(png.atPoint(50, 1), kBlue));
    // Half-white over orange 255,128,0 gives 255, 191.5, 127.5, which rounds to 255,192,128 within
    // a tolerance of 3.
    EXPECT_TRUE(near(png.atPoint(170, 50), Rgba{255, 192, 128, 255}, 3));
    EXPECT_TRUE(near(png.atPoint(50, 170), kRed));
    EXPECT_TRUE(near(png.atPoint(1, 121), kOrange));
    EXPECT_TRUE(near(png.atPoint(150, 110), kOrange));
    // Without clipping a subview draws outside its superview.
    EXPECT_TRUE(near(png.atPoint(185, 185), kGreen));
}

TEST_F(RendererTest, FadedViewStaysWithinItsClippingSuperview) {
    auto clipping = add(Rect(0, 0, 100, 100), Color::white());
    clipping->setClipsToBounds(true);
    clipping->layer().cornerRadius = 40;
    auto faded = View::make(Rect(50, 50, 100, 100));
    faded->setBackgroundColor(Color::blue());
    faded->setAlpha(0.5);
    faded->setClipsToBounds(true);
    clipping->addSubview(faded);

    ASSERT_TRUE(render(*window_).ok);
    const PngPixels png(path_);
    // Half-blue over white gives 127.5, 127.5, 255, hence 128,128,255. The part beyond 100 points
    // is clipped by the superview, leaving orange at 125,125.
    EXPECT_TRUE(near(png.atPoint(75, 75), Rgba{128, 128, 255, 255}, 3));
    EXPECT_TRUE(near(png.atPoint(125, 125), kOrange));
    // Outside the superview's rounded corner.
    EXPECT_TRUE(near(png.atPoint(98, 98), kOrange));
    EXPECT_TRUE(near(png.atPoint(25, 25), kWhite));
}

TEST_F(RendererTest, StretchablePictureKeepsItsCaps) {
    // 10 by 10 pixels at scale 2 (5 by 5 points): a red column of 2 pixels at the left, blue elsewhere.
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(source);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 2, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    // The @2x name makes the 10-pixel file a 5-point picture when loaded as edge.
    ASSERT_EQ(cairo_surface_write_to_png(source, (folder_ / "edge@2x.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(source);
    auto picture = Picture::named("edge");
    ASSERT_TRUE(picture);
    auto image = add<ImageView>(Rect(0, 0, 100, 40));
    // Caps of 2 points keep the 1-point red column at the left unstretched. Only the blue middle
    // stretches, and the right cap is blue, so only x below 1 is red.
    image->setImage(picture->stretchable(EdgeInsets{2, 2, 2, 2}));

    ASSERT_TRUE(render(*window_).ok);
    const PngPixels png(path_);
    EXPECT_TRUE(near(png.atPoint(0.2, 20), kRed));
    EXPECT_TRUE(near(png.atPoint(3, 20), kBlue));
    EXPECT_TRUE(near(png.atPoint(50, 20), kBlue));
    EXPECT_TRUE(near(png.atPoint(99.5, 20), kBlue));
}

TEST_F(RendererTest, FetchedPngDrawsAndMissingPixelsShowThePlaceholder) {
    const std::string bytes = testsupport::makePng(3, 3);
    auto image = Image::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(image);
    auto fetched = add<ImageView>(Rect(0, 0, 60, 60));
    // Wraps an already decoded image. The URL is only attached, with nothing fetched.
    fetched->setImage(Picture::fetched(std::make_shared<Image>(*image), "http://127.0.0.1/a.png"));
    auto waiting = add<ImageView>(Rect(100, 0, 60, 60));
    LogCapture log;
    // The file does not exist, so this view draws the 229,229,234 placeholder. The capture is
    // created first so that any line written is collected there.
    waiting->setImageWithUrl("file:///nowhere/picture.png");
    // With no image and no background, this view leaves the orange showing.
    auto empty = add<ImageView>(Rect(200, 0, 60, 60));

    ASSERT_TRUE(render(*window_).ok);
    const PngPixels png(path_);
    EXPECT_TRUE(near(png.atPoint(30, 30), kPngGrey));
    EXPECT_TRUE(near(png.atPoint(130, 30), Rgba{229, 229, 234, 255}));
    EXPECT_TRUE(near(png.atPoint(230, 30), kOrange));
}

TEST_F(RendererTest, TextInputsShowPlaceholderSecureDotsAndText) {
    auto empty = add<TextField>(Rect(0, 0, 300, 40), Color::white());
    empty->setPlaceholder("请输入手机号");
    empty->setFont(Font::systemFont(18));
    auto secure = add<TextField>(Rect(0, 50, 300, 40), Color::white());
    secure->setText("secret");
    secure->setSecureTextEntry(true);
    secure->setBorderStyle(TextBorderStyle::RoundedRect);
    auto notes = add<TextView>(Rect(0, 100, 300, 120), Color::white());
    notes->setFont(Font::systemFont(20));
    notes->setText("应用 我的 首页 资讯 应用 我的 首页 资讯 应用 我的 首页 资讯 应用");

    const RenderResult result = render(*window_);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.unknownGlyphs, 0);
    const PngPixels png(path_);
    // The placeholder is light grey: something drawn, nothing dark.
    EXPECT_GT(png.countUnlike(Rect(0, 0, 120, 40), kWhite, 20), 50);
    EXPECT_EQ(png.countUnlike(Rect(0, 0, 300, 40), kWhite, 300), 0);
    // Six dots of 0.55 * 17 points: dark pixels in the first 57 points, none after.
    EXPECT_GT(png.countUnlike(Rect(2, 52, 56, 36), kWhite), 20);
    EXPECT_EQ(png.countUnlike(Rect(70, 52, 220, 36), kWhite), 0);
    // The text view wraps within its width: its second line is drawn.
    EXPECT_GT(png.countUnlike(Rect(0, 124, 300, 24), kWhite), 100);
}

TEST_F(RendererTest, BytesAreAPngOfTheViewAlone) {
    auto child = add(Rect(10, 10, 30, 20), Color::red());
    RenderResult result;
    // Scale 3 turns the 30 by 20 view into 90 by 60 pixels, drawn alone without the window behind
    // it.
    const auto bytes = Renderer::renderToPngBytes(*child, 3, &result);
    ASSERT_TRUE(bytes);
    ASSERT_GT(bytes->size(), 8u);
    // The first eight bytes must be the standard PNG file signature.
    EXPECT_EQ(std::string(bytes->begin(), bytes->begin() + 8), "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.width, 90);
    EXPECT_EQ(result.height, 60);
}

TEST_F(RendererTest, FailuresReturnFalseWithALogLine) {
    LogCapture log;
    const RenderResult unwritable = Renderer::renderToPng(*window_, folder_ / "no such folder" / "out.png");
    EXPECT_FALSE(unwritable.ok);
    EXPECT_FALSE(unwritable);
    EXPECT_TRUE(log.contains("Renderer cannot write"));
    // The missing parent folder is not created by the failed write.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "no such folder"));

    log.clear();
    auto empty = View::make(Rect(0, 0, 0, 10));
    // A zero-width view yields no bytes at all.
    EXPECT_FALSE(Renderer::renderToPngBytes(*empty));
    // Scale 100 would need 32000 by 56800 pixels; it is refused and leaves no file.
    EXPECT_FALSE(Renderer::renderToPng(*window_, folder_ / "big.png", 100).ok);
    EXPECT_FALSE(log.lines().empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "big.png"));
}

namespace {

// The expected line, its place, whether it is enabled and shown, and its ink and backdrop as
// 0xAARRGGBB.
struct TextExpectation {
    std::string text;
    std::string place;
    bool enabled;
    bool shows;
    // Not checked when unset (white under half black: 0x7f or 0x80 by rounding).
    std::optional<std::uint32_t> ink;
    std::optional<std::uint32_t> backdrop;
};

}  // namespace

TEST_F(RendererTest, TextsOnScreenGiveEachLinesInkAndTheCommonestPixelBehindIt) {
    // A grey title on a blue bar, a disabled button's white title on black, a line in its
    // backdrop's own colour, a line covered by an opaque view and one under a half-black dimming.
    auto bar = add(Rect(0, 0, 320, 64), Color::fromBytes(0x31, 0x6c, 0xbc));
    auto title = View::make<Label>(Rect(100, 20, 120, 44));
    title->setText("资讯");
    title->setTextColor(Color::fromBytes(0x54, 0x55, 0x55));
    bar->addSubview(title);
    auto button = add<Button>(Rect(20, 100, 100, 40), Color::black());
    button->setTitle(std::string("提交"));
    button->setTitleColor(Color::white());
    button->setEnabled(false);
    auto same = add<Label>(Rect(20, 160, 100, 30), Color::white());
    same->setText("白字");
    same->setTextColor(Color::white());
    auto covered = add<Label>(Rect(20, 220, 100, 30), Color::white());
    covered->setText("盖住");
    // An opaque green view covers this label, so it is reported as not showing, with the green as
    // both ink and backdrop.
    add(Rect(10, 210, 200, 50), Color::fromBytes(0, 128, 0));
    auto dimmed = add<Label>(Rect(20, 300, 100, 30), Color::white());
    dimmed->setText("变暗");
    add(Rect(0, 290, 320, 50), Color(0, 0, 0, 0.5));

    const std::vector<TextExpectation> expected = {
        {"资讯", "", true, true, 0xff545555u, 0xff316cbcu},
        {"提交", "button", false, true, 0xffffffffu, 0xff000000u},
        {"白字", "", true, true, 0xffffffffu, 0xffffffffu},
        {"盖住", "", true, false, 0xff008000u, 0xff008000u},
        {"变暗", "", true, false, std::nullopt, std::nullopt},
    };
    window_->layoutIfNeeded();
    const std::vector<TextOnScreen> texts = Renderer::textsOnScreen(*window_);
    // Lines come back in the order the views were added, and the button's title is reported as a
    // Label placed in button.
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].place, expected[i].place);
        EXPECT_EQ(texts[i].viewClass, "Label");
        EXPECT_EQ(texts[i].enabled, expected[i].enabled);
        EXPECT_EQ(texts[i].shows, expected[i].shows);
        if (expected[i].ink) {
            EXPECT_EQ(texts[i].ink, *expected[i].ink);
            EXPECT_EQ(texts[i].backdrop, *expected[i].backdrop);
        }
    }
    // In pixels of the picture, at twice the points, within the label's frame.
    EXPECT_GE(texts[0].pixels.x(), 200);
    EXPECT_LE(texts[0].pixels.x() + texts[0].pixels.width(), 440);
    EXPECT_GE(texts[0].pixels.y(), 40);
    EXPECT_LE(texts[0].pixels.y() + texts[0].pixels.height(), 128);
}
