// The shared screen parts together in one picture: a segmented screen whose tables carry a banner
// strip, under the tab bar as the shell styles it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/App/AppDelegate.h"
#include "src/UI/Base/BannerCarouselItem.h"
#include "src/UI/Base/BannerCarouselView.h"
#include "src/UI/Base/BottomTabBarView.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/CommSegListController.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Rect;

// A segmented list screen with three titled pages whose tables each carry a 320×170 banner
// carousel of four items as their header.
class BannerSegScreen : public CommSegListController {
protected:
    void viewDidLoad() override {
        CommSegListController::viewDidLoad();
        const std::vector<std::string> titles{"行业动态", "政策法规", "企业风采"};
        // The titles go both to the controller and to its segment bar, which builds one button per
        // title.
        buttonTitleArray() = titles;
        const auto& bar = segmentView();
        bar->setButtonTitleArray(titles);
        bar->greatButton(titles);
        view()->addSubview(bar);
        // greatTableView fills tableArray from the titles, so the header loop below must come
        // after it.
        greatTableView(titles);
        view()->addSubview(tableScrollview());
        for (const auto& table : tableArray()) {
            BannerCarouselView::Items items;
            for (long i = 0; i < 4; ++i) {
                items.push_back(std::make_shared<BannerCarouselItem>("横幅", "", i));
            }
            table->setTableHeaderView(BannerCarouselView::create(Rect(0, 0, 320, 170), {}, items, false));
        }
    }
};

// One picture per name, in order, so each lines up with the tab title in the same position.
std::vector<platform::Picture> tabPictures(const std::vector<std::string>& names) {
    std::vector<platform::Picture> out;
    for (const auto& name : names) {
        out.push_back(platform::Picture::named(name).value());
    }
    return out;
}

using SharedPartsPictureTest = testsupport::EnvironmentTest;

// The window is 320×568 points and the picture 640×1136 pixels, so the renderer draws at twice the
// point size.
TEST_F(SharedPartsPictureTest, SegmentedScreenWithBannerAndTabBarRendersAtTheScreenSize) {
    auto window = platform::View::make<platform::Window>(Rect(0, 0, 320, 568));
    auto appDelegate = std::make_shared<AppDelegate>();
    platform::Application::shared().setDelegate(appDelegate);
    // Four titles, each with a normal and a selected picture, all three lists in the same order.
    auto tabBar = platform::View::make<BottomTabBarView>(
        std::vector<std::string>{"首页", "资讯", "应用", "我的"},
        tabPictures({"home", "news", "yingyong", "user"}),
        tabPictures({"home_select", "news_select", "yingyong_choose", "user_select"}), window);
    tabBar->setSelectedItemBackgroundImage(std::nullopt);
    tabBar->setBackgroundImage(platform::Picture::named("bottom_bg"));
    tabBar->setDraggable(false);
    tabBar->setTitlesColor(colorWithHexString("454444"));
    tabBar->setTitlesSelectedColor(colorWithHexString("316cbc"));
    tabBar->setTitlesFont(platform::Font::named("Helvetica-Bold", 11));
    tabBar->setTitleInsets(platform::EdgeInsets{18, 0, 0, 0});
    appDelegate->setFilterView(tabBar);

    auto screen = platform::ViewController::make<BannerSegScreen>();
    window->setRootViewController(platform::NavigationController::withRoot(screen));
    tabBar->attachToContainerView();
    window->makeKeyAndVisible();
    testsupport::ScreenDriver driver(window);
    // Running until idle lets the screen finish appearing, which slides the bar away, before the
    // bar is brought back below.
    driver.runUntilIdle();
    // The segmented screen slid the bar away as it appeared; bring it back for the picture.
    tabBar->hide(false, false, {});
    window->layoutIfNeeded();

    const auto path = environment_.home() / "shared-parts.png";
    const platform::RenderResult result = platform::Renderer::renderToPng(*window, path);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.width, 640);
    EXPECT_EQ(result.height, 1136);
    // No glyph was missing, so every title, the Chinese ones included, found a font to draw with.
    EXPECT_EQ(result.unknownGlyphs, 0);
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    // Finding a segment title and a tab title shows both parts are among the window's views, not
    // only in the pixels.
    EXPECT_NE(driver.findByText("政策法规"), nullptr);
    EXPECT_NE(driver.findByText("资讯"), nullptr);
}

}  // namespace
}  // namespace marlevo
