/*
 * Tests how the navigation bar shows the top screen's title, its items and its background, all
 * built from the shared appearance. Each test shows a navigation controller in a 320×568 window,
 * then checks the bar's subviews, their frames, the taps they take and the rendered picture. The
 * fixture writes an 8×8 test image at scale 2 into a temporary resource folder, so the
 * appearance's background image name finds a file, and deletes that folder afterwards. Tests call
 * setAppLook before shown(), because a bar takes the shared appearance when it is made. Picture2x
 * reads rendered PNG bytes back through cairo so that pixel colours can be compared.
 */
#include "platform/ui/NavigationBar.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"

using namespace platform;

namespace {

// The resource name the fixture writes an image for. It serves both as the bar's background image
// and as an image item.
constexpr const char* kBarImage = "bar_bg";

// Plain channels from 0 to 255, already un-premultiplied. A default Rgb is black.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// A rendered picture read back with cairo (scale 2), pixels un-premultiplied to 0..255.
class Picture2x {
public:
    // Reads the PNG from memory through the read callback. The reader only has to live while this
    // call runs, because cairo reads the whole stream before it returns. If the stream is not a
    // valid PNG, cairo gives back a surface in an error state, and ok() reports it.
    explicit Picture2x(const std::vector<std::uint8_t>& png) {
        Reader reader{png.data(), png.size()};
        surface_ = cairo_image_surface_create_from_png_stream(read, &reader);
    }
    // A surface in an error state is released here too, so the destructor needs no check.
    ~Picture2x() { cairo_surface_destroy(surface_); }
    Picture2x(const Picture2x&) = delete;
    Picture2x& operator=(const Picture2x&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }

    // Takes a point in points and doubles it to reach the scale-2 pixel; for example, (20, 40)
    // reads pixel column 40 of row 80.
    Rgb at(double x, double y) const {
        // The surface is ARGB32, so each pixel is one native 32-bit word: alpha in bits 24 to 31,
        // then red, green and blue.
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        std::uint32_t pixel = 0;
        // The whole pixel is copied into a word, which lets the channels be taken out by shifting
        // whatever the byte order.
        std::memcpy(&pixel, data + static_cast<int>(y * 2) * stride + static_cast<int>(x * 2) * 4, 4);
        const int a = static_cast<int>(pixel >> 24);
        auto channel = [&](int shift) {
            const int value = static_cast<int>((pixel >> shift) & 0xFF);
            // Undoes premultiplication; for example, a stored 64 at alpha 128 gives 64×255/128 =
            // 127. A fully transparent pixel reads as black.
            return a == 0 ? 0 : value * 255 / a;
        };
        return Rgb{channel(16), channel(8), channel(0)};
    }

    // Pixels in the rectangle (points) whose channels are all below the limit.
    int darkPixels(const Rect& rect, int limit) const {
        int count = 0;
        // Steps of half a point visit each device pixel once. A 60×34 rectangle is 120×68 = 8160
        // pixels.
        for (double y = rect.minY(); y < rect.maxY(); y += 0.5) {
            for (double x = rect.minX(); x < rect.maxX(); x += 0.5) {
                const Rgb pixel = at(x, y);
                count += pixel.r < limit && pixel.g < limit && pixel.b < limit ? 1 : 0;
            }
        }
        return count;
    }

private:
    struct Reader {
        const std::uint8_t* data;
        std::size_t size;
        std::size_t at = 0;
    };
    // cairo calls this for one chunk at a time. If fewer than length bytes remain, it returns a
    // read error and copies nothing, so a short PNG fails ok() instead of reading past its end.
    // Since at never passes size, the subtraction cannot wrap.
    static cairo_status_t read(void* closure, unsigned char* out, unsigned int length) {
        auto* reader = static_cast<Reader*>(closure);
        if (reader->size - reader->at < length) {
            return CAIRO_STATUS_READ_ERROR;
        }
        std::memcpy(out, reader->data + reader->at, length);
        reader->at += length;
        return CAIRO_STATUS_SUCCESS;
    }

    cairo_surface_t* surface_;
};

// Compares each channel against the tolerance, which allows for rounding when the image is scaled
// and un-premultiplied; for example, 125 against 128 passes.
bool near(const Rgb& actual, const Rgb& expected, int tolerance = 6) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance;
}

class NavigationBarTest : public testsupport::EnvironmentTest {
protected:
    // The resources point at the new folder. The "@2x" suffix makes the image the scale-2 version
    // of kBarImage. The black window background means a bar that draws nothing shows as a black
    // band, which the rendering test would catch.
    NavigationBarTest() {
        folder_ = testsupport::makeTemporaryFolder();
        environment_.env().setResources(folder_);
        std::ofstream(folder_ / (std::string(kBarImage) + "@2x.png"), std::ios::binary)
            << testsupport::makePng(8, 8);
        window_->setBackgroundColor(Color::black());
    }
    ~NavigationBarTest() override {
        // This overload reports errors through the code instead of throwing, so tear-down cannot
        // fail.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // The look the app sets at start-up, before its bars are made.
    static void setAppLook() {
        // These values are written into the shared appearance, which bars read when they are made.
        // The background test resets the appearance to a default before each of its cases.
        auto& appearance = NavigationBarAppearance::shared();
        appearance.tintColor = Color::black();
        appearance.titleColor = Color::darkGray();
        appearance.titleFont = Font::named("Helvetica-Bold", 19);
        appearance.backgroundImageName = kBarImage;
    }

    // Makes the controller the window's root and lays it out, so frames are final when the test
    // reads them.
    std::shared_ptr<NavigationController> shown(const std::shared_ptr<ViewController>& root) {
        auto navigation = NavigationController::withRoot(root);
        window_->setRootViewController(navigation);
        window_->makeKeyAndVisible();
        window_->layoutIfNeeded();
        return navigation;
    }

    static std::shared_ptr<ViewController> screen(const std::string& title) {
        auto controller = ViewController::make<ViewController>();
        controller->setTitle(title);
        return controller;
    }

    std::filesystem::path folder_;
    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
};

}  // namespace

// The title label is a subview of the bar and takes its font and colour from the appearance. It
// sits in the band from y 20 to 64 and is centred on the 320-point width.
TEST_F(NavigationBarTest, TitleLabelShowsTheTopItemInTheAppearancesFontAndColour) {
    setAppLook();
    auto navigation = shown(screen("Home"));
    const auto& bar = navigation->navigationBar();
    const auto& label = bar->titleLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->superview(), bar.get());
    EXPECT_EQ(label->text(), "Home");
    EXPECT_EQ(label->font(), Font::named("Helvetica-Bold", 19));
    EXPECT_EQ(label->textColor(), Color::darkGray());
    EXPECT_FALSE(label->isHidden());
    // Centred in the 44 points below the status bar.
    EXPECT_DOUBLE_EQ(label->frame().midX(), 160);
    EXPECT_DOUBLE_EQ(label->frame().minY(), 20);
    EXPECT_DOUBLE_EQ(label->frame().height(), 44);

    // The label follows the top item: push, a new title, a title view, pop.
    auto pushed = screen("Detail");
    navigation->pushViewController(pushed, false);
    EXPECT_EQ(label->text(), "Detail");
    pushed->navigationItem().setTitle("Other");
    EXPECT_EQ(label->text(), "Other");
    // A title view takes the title's place; the label stays in the bar but is hidden until the
    // title view is removed.
    auto titleView = View::make(Rect(0, 0, 100, 30));
    pushed->navigationItem().setTitleView(titleView);
    EXPECT_TRUE(label->isHidden());
    pushed->navigationItem().setTitleView(nullptr);
    EXPECT_FALSE(label->isHidden());
    navigation->popViewController(false);
    EXPECT_EQ(label->text(), "Home");

    // An empty title shows no label.
    navigation->topViewController()->setTitle("");
    EXPECT_TRUE(label->isHidden());
}

TEST_F(NavigationBarTest, TitleKeepsToTheRoomBetweenTheItems) {
    // The title is far too wide for the room between a text left item and a 60-point custom right
    // view.
    auto root = screen("A title far too long to fit between the two items of this bar");
    auto navigation = shown(root);
    const auto& bar = navigation->navigationBar();
    // The items are set after the bar is shown. The frames below are read without another layout
    // pass.
    root->navigationItem().setLeftBarButtonItem(BarButtonItem{"Cancel", "", nullptr, {}});
    auto custom = View::make(Rect(0, 0, 60, 30));
    root->navigationItem().setRightBarButtonItem(BarButtonItem{"", "", custom, {}});

    const auto& left = bar->leftItemButton();
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(bar->rightItemButton(), nullptr);  // a custom view stays as it is
    EXPECT_EQ(custom->superview(), bar.get());
    const Rect title = bar->titleLabel()->frame();
    // Together with the centring at x 160, these bounds limit the title's width to twice its
    // distance from the nearer item. The title is clipped to one line rather than moved off
    // centre.
    EXPECT_GE(title.minX(), left->frame().maxX());
    EXPECT_LE(title.maxX(), custom->frame().minX());
    EXPECT_DOUBLE_EQ(title.midX(), 160);
    EXPECT_TRUE(bar->titleLabel()->clipsToBounds());
    EXPECT_EQ(bar->titleLabel()->numberOfLines(), 1);
}

TEST_F(NavigationBarTest, BackgroundIsTheAppearancesImageOrElseTheBarColour) {
    struct Case {
        const char* name;
        std::string image;
        std::optional<Color> barColor;
        std::optional<Color> expected;  // the bar's colour; the image shows when it has one
    };
    // Four cases. An image name alone gives the image. A bar colour without an image gives that
    // colour. Neither gives a light grey of 247. A name with no file falls back to the bar colour.
    const Case cases[] = {
        {"image", kBarImage, std::nullopt, std::nullopt},
        {"bar colour", "", Color::red(), Color::red()},
        {"neither", "", std::nullopt, Color::fromBytes(247, 247, 247)},
        {"missing image", "no_such_image", Color::green(), Color::green()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a default appearance, so the previous case leaves nothing behind.
        // shown() then makes a fresh bar, which takes this appearance.
        NavigationBarAppearance::shared() = NavigationBarAppearance{};
        NavigationBarAppearance::shared().backgroundImageName = c.image;
        NavigationBarAppearance::shared().barTintColor = c.barColor;
        auto navigation = shown(screen("T"));
        const auto& bar = navigation->navigationBar();
        const auto& background = bar->backgroundImageView();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->superview(), bar.get());
        EXPECT_EQ(bar->subviews().front(), background);  // behind the title and items
        EXPECT_EQ(background->frame(), bar->bounds());
        // When a colour is expected, the background view holds no image and the colour is set on
        // the bar itself.
        if (c.expected) {
            EXPECT_FALSE(background->image().has_value());
            EXPECT_EQ(bar->backgroundColor(), c.expected);
        } else {
            EXPECT_EQ(background->imageName(), c.image);
        }
    }
}

// A title item and an image item each become a button in the bar. The driver taps one by its text
// and the other as a view, and the actions run in tap order.
TEST_F(NavigationBarTest, TitleAndImageItemsAreButtonsThatRunTheirActions) {
    auto root = screen("Home");
    auto navigation = shown(root);
    const auto& bar = navigation->navigationBar();
    std::vector<std::string> taps;
    root->navigationItem().setLeftBarButtonItem(
        BarButtonItem{"Cancel", "", nullptr, [&] { taps.push_back("cancel"); }});
    root->navigationItem().setRightBarButtonItem(
        BarButtonItem{"", kBarImage, nullptr, [&] { taps.push_back("image"); }});
    ASSERT_NE(bar->leftItemButton(), nullptr);
    ASSERT_NE(bar->rightItemButton(), nullptr);
    EXPECT_EQ(bar->leftItemButton()->currentTitle(), "Cancel");
    EXPECT_EQ(bar->rightItemButton()->currentImage()->name(), kBarImage);

    testsupport::ScreenDriver driver(window_);
    EXPECT_TRUE(driver.tapText("Cancel"));
    EXPECT_TRUE(driver.tap(*bar->rightItemButton()));
    EXPECT_EQ(taps, (std::vector<std::string>{"cancel", "image"}));

    // A replaced item takes its button with it; the new one runs the new action.
    root->navigationItem().setLeftBarButtonItem(
        BarButtonItem{"Send", "", nullptr, [&] { taps.push_back("send"); }});
    EXPECT_EQ(driver.findByText("Cancel"), nullptr);
    EXPECT_TRUE(driver.tapText("Send"));
    EXPECT_EQ(taps.back(), "send");
    // An item that replaces itself from its own action.
    root->navigationItem().setLeftBarButtonItem(BarButtonItem{"Once", "", nullptr, [&] {
                                                                  taps.push_back("once");
                                                                  root->navigationItem().setLeftBarButtonItem(
                                                                      std::nullopt);
                                                              }});
    EXPECT_TRUE(driver.tapText("Once"));
    EXPECT_EQ(taps.back(), "once");
    EXPECT_EQ(bar->leftItemButton(), nullptr);

    // The back item still goes back on a pushed screen without a left item.
    navigation->pushViewController(screen("Detail"), false);
    EXPECT_TRUE(driver.back());
    EXPECT_EQ(navigation->topViewController(), root);
}

// The left item has no colour of its own, so its title takes the appearance's black tint. The
// right item's grey wins over the tint.
TEST_F(NavigationBarTest, ItemTitlesTakeTheBarsTintUnlessTheirItemHasItsOwn) {
    setAppLook();
    auto root = screen("Home");
    auto navigation = shown(root);
    root->navigationItem().setLeftBarButtonItem(BarButtonItem{"Plain", "", nullptr, nullptr});
    root->navigationItem().setRightBarButtonItem(BarButtonItem{"Grey", "", nullptr, nullptr, Color::gray()});
    const auto& bar = navigation->navigationBar();
    ASSERT_NE(bar->leftItemButton(), nullptr);
    ASSERT_NE(bar->rightItemButton(), nullptr);
    EXPECT_EQ(bar->leftItemButton()->currentTitleColor(), Color::black());
    EXPECT_EQ(bar->rightItemButton()->currentTitleColor(), Color::gray());
}

// Renders the whole window to PNG bytes and reads them back at scale 2.
TEST_F(NavigationBarTest, RenderedBarShowsItsImageAndTitleNotABlackBand) {
    setAppLook();
    auto navigation = shown(screen("Home"));
    auto png = Renderer::renderToPngBytes(*window_);
    ASSERT_TRUE(png.has_value());
    Picture2x picture(*png);
    ASSERT_TRUE(picture.ok());
    // The test image is mid grey: at both ends of the bar, under the status bar and beside the title.
    const Rgb grey{128, 128, 128};
    // The points span both ends of the bar, including the band under the status bar, so the image
    // must fill the whole 64-point bar.
    for (const Point point : {Point{2, 2}, Point{300, 10}, Point{20, 40}, Point{310, 60}}) {
        SCOPED_TRACE(point.x);
        EXPECT_TRUE(near(picture.at(point.x, point.y), grey));
    }
    // The title draws dark grey text in the middle of the bar, and nothing darker than the image
    // away from it.
    EXPECT_GT(picture.darkPixels(Rect(130, 25, 60, 34), 100), 20);
    EXPECT_EQ(picture.darkPixels(Rect(0, 0, 100, 64), 100), 0);
}

// Three right items are listed: a custom button, then Edit, then Add. The first in the list stands
// at the right edge, and each later one ends where the one before it begins.
TEST_F(NavigationBarTest, SeveralRightItemsStandFromTheRightEdgeLeftwardsAndTakeTheirTaps) {
    auto root = screen("详情");
    auto navigation = shown(root);
    const auto& bar = navigation->navigationBar();
    std::vector<std::string> taps;
    auto custom = View::make<Button>(Rect(0, 0, 44, 44));
    custom->setTag(7);
    // The lambda runs on touch-up inside, which driver.tap produces on the custom button.
    custom->addTarget(
        nullptr, [&](Control&) { taps.push_back("custom"); }, ControlEventTouchUpInside);
    root->navigationItem().setRightBarButtonItems(
        {BarButtonItem{"", "", custom, nullptr},
         BarButtonItem{"Edit", "", nullptr, [&] { taps.push_back("edit"); }},
         BarButtonItem{"Add", "", nullptr, [&] { taps.push_back("add"); }}});
    // The items were set after shown(), so one more layout pass places them before their frames
    // are read.
    window_->layoutIfNeeded();
    ASSERT_EQ(bar->rightItemButtons().size(), 3u);
    // The custom item has no generated button, so its slot holds null. That keeps the indices
    // lined up with the items.
    EXPECT_EQ(bar->rightItemButtons()[0], nullptr);
    const Rect first = custom->frameInWindow();
    const Rect second = bar->rightItemButtons()[1]->frameInWindow();
    const Rect third = bar->rightItemButtons()[2]->frameInWindow();
    // The first item ends kSideMargin points from the window's right edge, at x 320 − kSideMargin.
    EXPECT_EQ(first.maxX(), 320 - NavigationBar::kSideMargin);
    EXPECT_EQ(second.maxX(), first.x());
    EXPECT_EQ(third.maxX(), second.x());
    // The title keeps clear of them.
    EXPECT_LE(bar->titleLabel()->frameInWindow().maxX(), third.x());
    // The single-item getter returns the first item of the list, the one at the right edge.
    EXPECT_EQ(root->navigationItem().rightBarButtonItem()->customView, custom);

    testsupport::ScreenDriver driver(window_);
    EXPECT_TRUE(driver.tapText("Add"));
    EXPECT_TRUE(driver.tapText("Edit"));
    EXPECT_TRUE(driver.tap(*custom));
    EXPECT_EQ(taps, (std::vector<std::string>{"add", "edit", "custom"}));
    // Listed left to right, as they stand.
    ScreenLookup lookup(window_);
    ScreenDescription text(lookup);
    text.describeScreen(*window_);
    // Buttons appear in brackets, two spaces apart. The custom button has no title, so only Add
    // and Edit appear after the title.
    EXPECT_NE(text.text().find("详情  [Add]  [Edit]"), std::string::npos) << text.text();

    // One item again: the others go.
    root->navigationItem().setRightBarButtonItem(BarButtonItem{"Done", "", nullptr, nullptr});
    EXPECT_EQ(bar->rightItemButtons().size(), 1u);
    // The custom view leaves the bar along with its item.
    EXPECT_EQ(custom->superview(), nullptr);
    EXPECT_EQ(driver.findByText("Add"), nullptr);
}
