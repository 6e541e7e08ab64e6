// The app's own artwork as the screens show it: the navigation bar's texts and back arrow read
// clearly on the bar images, the download button keeps both ends alike at either stretch, and the
// package icon covers the yellow ground of the downloads rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "src/App/AppDelegate.h"
#include "src/UI/Base/BaseViewController.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Rect;
using testsupport::Rgba;

double relativeLuminance(const Rgba& p) {
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
}

double contrastRatio(const Rgba& a, const Rgba& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Within a box of points of a 2x picture: the ground (the commonest colour) against the pixel that
// stands out most from it.
double boxContrast(const testsupport::PngPixels& pixels, const Rect& box) {
    std::map<std::tuple<int, int, int>, int> counts;
    for (int y = static_cast<int>(box.minY() * 2); y < static_cast<int>(box.maxY() * 2); ++y) {
        for (int x = static_cast<int>(box.minX() * 2); x < static_cast<int>(box.maxX() * 2); ++x) {
            const Rgba p = pixels.at(x, y);
            ++counts[{p.r, p.g, p.b}];
        }
    }
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    const Rgba ground{std::get<0>(commonest->first), std::get<1>(commonest->first),
                      std::get<2>(commonest->first), 255};
    double best = 1;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, contrastRatio(ground, {std::get<0>(colour), std::get<1>(colour),
                                                     std::get<2>(colour), 255}));
    }
    return best;
}

class TitledScreen : public BaseViewController {
protected:
    void viewDidLoad() override {
        BaseViewController::viewDidLoad();
        setTitle("我的下载");
        addBackNavItem();
    }
};

using BarArtworkTest = testsupport::EnvironmentTest;

TEST_F(BarArtworkTest, TheBarsTitleAndBackArrowReadAtFourAndAHalfToOne) {
    struct Case {
        const char* version;
        double top;  // where the bar's 44 points of content start
    };
    const Case cases[] = {{"6.1", 0}, {"7.0", 20}};
    auto delegate = std::make_shared<AppDelegate>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        platform::AppEnvironment::current().device().systemVersion = c.version;
        delegate->setNavBarStyleWith(platform::Application::shared());
        auto window = platform::View::make<platform::Window>(Rect(0, 0, 320, 568));
        auto navigation =
            platform::NavigationController::withRoot(platform::ViewController::make<TitledScreen>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        const auto& bar = navigation->navigationBar();
        const auto file = environment_.home() / "bar.png";
        ASSERT_TRUE(platform::Renderer::renderToPng(*bar, file, 2));
        testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        EXPECT_GE(boxContrast(pixels, Rect(100, c.top + 4, 120, 36)), 4.5) << "title";
        EXPECT_GE(boxContrast(pixels, Rect(0, c.top + 4, 44, 36)), 4.5) << "back arrow";
    }
}

TEST_F(BarArtworkTest, TheDownloadButtonsEndsAreAlikeAndRoundedWithinTheirCaps) {
    // Caps of 3 in the app lists' rows, of 20 on the downloads screen; 56 x 26 points both.
    for (const double cap : {3.0, 20.0}) {
        SCOPED_TRACE(cap);
        auto page = platform::View::make<platform::View>(Rect(0, 0, 56, 26));
        page->setBackgroundColor(platform::Color::white());
        auto button = platform::View::make<platform::Button>(Rect(0, 0, 56, 26));
        auto picture = platform::Picture::named("xiazai_btn");
        ASSERT_TRUE(picture);
        button->setBackgroundImage(picture->stretchable(platform::EdgeInsets{cap, cap, cap, cap}));
        page->addSubview(button);
        const auto file = environment_.home() / "button.png";
        ASSERT_TRUE(platform::Renderer::renderToPng(*page, file, 2));
        testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        ASSERT_EQ(pixels.width(), 112);
        int worst = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < 16; ++x) {
                const Rgba left = pixels.at(x, y);
                const Rgba right = pixels.at(111 - x, y);
                worst = std::max({worst, std::abs(left.r - right.r), std::abs(left.g - right.g),
                                  std::abs(left.b - right.b)});
            }
        }
        EXPECT_LE(worst, 24) << "largest difference between mirrored pixels of the two ends";
        // Rounded: the very corner shows the page, the middle of the edge the button. Each corner
        // lies within the 3-point caps, so that no part of its curve is stretched: the end columns
        // turn blue within 3 points (6 pixels) of the top.
        EXPECT_TRUE(testsupport::near(pixels.at(0, 0), testsupport::kWhite)) << pixels.at(0, 0);
        EXPECT_TRUE(testsupport::near(pixels.at(0, 26), {49, 108, 188, 255})) << pixels.at(0, 26);
        for (const int x : {0, 111}) {
            int firstBlue = pixels.height();
            for (int y = 0; y < pixels.height() && firstBlue == pixels.height(); ++y) {
                if (testsupport::near(pixels.at(x, y), {49, 108, 188, 255}, 40)) {
                    firstBlue = y;
                }
            }
            EXPECT_LE(firstBlue, 6) << "column " << x;
        }
    }
}

TEST_F(BarArtworkTest, ThePackageIconCoversTheYellowGroundBehindIt) {
    // The downloads row's icon view: 42 points square, yellow, showing "icon-80".
    auto icon = platform::View::make<platform::ImageView>(Rect(0, 0, 42, 42));
    icon->setBackgroundColor(platform::Color::fromBytes(255, 255, 0));
    icon->setImageNamed("icon-80");
    const auto file = environment_.home() / "icon.png";
    ASSERT_TRUE(platform::Renderer::renderToPng(*icon, file, 2));
    testsupport::PngPixels pixels(file);
    ASSERT_TRUE(pixels.ok());
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{83, 0}, std::pair{0, 83}, std::pair{83, 83}}) {
        EXPECT_TRUE(testsupport::near(pixels.at(x, y), {245, 166, 35, 255}))
            << x << "," << y << " " << pixels.at(x, y);
    }
}

}  // namespace
}  // namespace marlevo
