// About: the logo and the build version, the contact rows, and what a tap on each opens.

#include "src/UI/User/AboutViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/UserCenterListTableViewCell.h"
#include "tests/UI/User/MineShell.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/PngPixels.h"

namespace marlevo {
namespace {

class AboutTest : public testsupport::ClientFixture {
protected:
    // The app delegate is set to the shell so the bar's state can be read. The bundle version is
    // fixed to what the test expects, and the About screen is pushed without animation.
    AboutTest() {
        platform::Application::shared().setDelegate(shell_);
        platform::AppEnvironment::current().bundle().version = "2.3.0 (417)";
        about_ = platform::ViewController::make<AboutViewController>();
        navigation_->pushViewController(about_, false);
        environment_.loop().runUntilIdle();
    }
    void tapRow(int section, int row) {
        // Taps the row's view, then drains the loop so any URL open or alert has happened before
        // the test checks.
        ASSERT_TRUE(driver_->tap(*about_->tableView()->viewForRow({section, row}))) << driver_->lastError();
        environment_.loop().runUntilIdle();
    }
    const std::vector<std::string>& opened() { return platform::Application::shared().openedURLs(); }

    // Member initialisers run before the constructor body, so the shell exists when setDelegate is
    // called.
    std::shared_ptr<MineShell> shell_ = std::make_shared<MineShell>(window_);
    std::shared_ptr<AboutViewController> about_;
};

TEST_F(AboutTest, ShowsTheLogoTheVersionAsGivenAndTheContacts) {
    EXPECT_EQ(about_->title(), "关于Marlevo");
    environment_.advance(0.5);
    EXPECT_FALSE(shell_->barShown());
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"关于界面-[AboutViewController]"});
    EXPECT_EQ(about_->iconImgView()->imageName(), "marlevonilogo.png");
    EXPECT_EQ(about_->iconImgView()->frame(), platform::Rect(115, 5, 80, 80));
    // The version shows exactly as the bundle gives it, build number included.
    EXPECT_EQ(about_->versionLab()->text(), "2.3.0 (417)");
    // 60 by 20 under the logo, centred on it.
    EXPECT_EQ(about_->versionLab()->frame(), platform::Rect(125, 90, 60, 20));
    // The table starts under the version label, at 90 + 20 = 110, and leaves 50 points at the
    // bottom of the 568-point screen: 568 − 110 − 50 = 408 high.
    EXPECT_EQ(about_->tableView()->frame(), platform::Rect(0, 110, 320, 568 - 110 - 50));

    struct Row {
        const char* title;
        const char* back;
        const char* line;
    };
    // In each section the first row uses the top box image and a line. Middle rows use the mid
    // image, and the last row uses the bottom image with no line.
    const std::vector<std::vector<Row>> expected = {
        {{"官方网站:", "box-border-top.jpg", "news_line"},
         {"开放平台:", "box-border-mid.jpg", "news_line"},
         {"商务合作:", "box-border-mid.jpg", "news_line"},
         {"联系我们:", "box-border-bottom", ""}},
        {{"新浪微博:", "box-border-top.jpg", "news_line"}, {"微信账号:", "box-border-bottom", ""}},
    };
    ASSERT_EQ(about_->tableView()->numberOfSections(), 2);
    for (std::size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(about_->tableView()->numberOfRowsInSection(static_cast<int>(s)),
                  static_cast<int>(expected[s].size()));
        for (std::size_t r = 0; r < expected[s].size(); ++r) {
            SCOPED_TRACE(expected[s][r].title);
            auto* cell = dynamic_cast<UserCenterListTableViewCell*>(
                about_->tableView()->cellForRowAtIndexPath({static_cast<int>(s), static_cast<int>(r)}).get());
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->contentLabel()->text(), expected[s][r].title);
            EXPECT_EQ(cell->contentLabel()->font(), platform::Font::systemFont(17));
            EXPECT_EQ(cell->contentLabel()->frame(), platform::Rect(25, 12, 85, 20));
            // The values differ from row to row, so only their presence is checked here.
            EXPECT_FALSE(cell->contentTextLabel()->text().empty());
            EXPECT_EQ(cell->contentTextLabel()->frame(), platform::Rect(110, 12, 200, 20));
            EXPECT_EQ(cell->contentTextLabel()->font(), platform::Font::systemFont(14));
            EXPECT_EQ(cell->contentTextLabel()->textColor(), colorWithHexString("316cbc"));
            EXPECT_TRUE(cell->iconImgView()->isHidden());
            EXPECT_EQ(cell->backImgView()->imageName(), expected[s][r].back);
            EXPECT_EQ(cell->lineImgView()->imageName(), expected[s][r].line);
            EXPECT_EQ(cell->jiantouImgView()->imageName(), "");
        }
    }
    auto* weibo =
        dynamic_cast<UserCenterListTableViewCell*>(about_->tableView()->cellForRowAtIndexPath({1, 0}).get());
    // Weibo is the one value checked by its text.
    EXPECT_EQ(weibo->contentTextLabel()->text(), "Marlevo客户端");
}

TEST_F(AboutTest, TheVersionIsCentredOnTheLogoAsDrawn) {
    // The logo's centre: 115 + 80 / 2 = 155 points, pixel 310 at scale 2.
    const double logoCentrePixels = 310;
    for (const char* version : {"1.0.0", "2.3.0 (417)", "10.12.1", "3.4"}) {
        SCOPED_TRACE(version);
        about_->versionLab()->setText(version);
        window_->layoutIfNeeded();
        const auto file = environment_.home() / "about.png";
        ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
        const testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        // The version's strokes, black on the page, in its row under the logo.
        const platform::Rect row = about_->versionLab()->frameInWindow();
        // A negative first column means no matching column was found in the label's row.
        const auto strokes =
            pixels.columnsWith(platform::Rect(0, row.y(), 320, row.height()), {0, 0, 0, 255}, 200);
        ASSERT_GE(strokes.first, 0);
        // This is the centre of an inclusive span: strokes from pixel 300 to 319 give (300 + 319 +
        // 1) / 2 = 310.
        const double centre = (strokes.first + strokes.second + 1) / 2.0;
        // Two pixels, one point at scale 2, of slack.
        EXPECT_NEAR(centre, logoCentrePixels, 2)
            << "strokes from pixel " << strokes.first << " to " << strokes.second;
    }
}

TEST_F(AboutTest, EachTitleStandsClearOfItsValue) {
    environment_.advance(0.5);
    window_->layoutIfNeeded();
    const auto file = environment_.home() / "about.png";
    ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
    const testsupport::PngPixels pixels(file);
    ASSERT_TRUE(pixels.ok());
    const testsupport::Rgba titleGrey{0x33, 0x33, 0x33, 255};
    const testsupport::Rgba valueBlue{0x31, 0x6c, 0xbc, 255};
    const platform::IndexPath rows[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}};
    for (const platform::IndexPath& at : rows) {
        SCOPED_TRACE(at.description());
        const auto cell = about_->tableView()->cellForRowAtIndexPath(at);
        ASSERT_TRUE(cell);
        // The line of text across the row, inside its white box.
        const platform::Rect row = cell->frameInWindow();
        // Taken 12 points in and 10 points down, 296 by 24, it stays within the box that runs from
        // 10 to 310.
        const platform::Rect band(row.minX() + 12, row.minY() + 10, 296, 24);
        const auto title = pixels.columnsWith(band, titleGrey, 90);
        const auto value = pixels.columnsWith(band, valueBlue, 90);
        ASSERT_GE(title.first, 0);
        ASSERT_GE(value.first, 0);
        // At least 6 points (12 pixels) of white between the title's last stroke and the value.
        EXPECT_GE(value.first - title.second, 12)
            << "title ends at pixel " << title.second << ", value starts at pixel " << value.first;
        // The value stays inside the row's box (10 to 310).
        EXPECT_LT(value.second, static_cast<int>((row.minX() + 310) * 2));
    }
}

TEST_F(AboutTest, WebAndMailRowsOpenTheirAddressAndThePhoneDialsOnlyAfterConfirmation) {
    tapRow(0, 0);
    tapRow(0, 1);
    tapRow(0, 2);
    // The first three rows open their addresses in tap order.
    EXPECT_EQ(opened(), (std::vector<std::string>{"http://www.marlevo.example", "http://open.marlevo.example",
                                                  "mailto://business@marlevo.example"}));
    // The accounts only show.
    tapRow(1, 0);
    tapRow(1, 1);
    // Still three: the account rows open nothing.
    EXPECT_EQ(opened().size(), 3u);

    tapRow(0, 3);
    auto* alert = driver_->findByClass<platform::AlertView>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "");
    // The phone row asks first, with an alert that has no title, the number as its message, and 取消
    // and 确定 as buttons.
    EXPECT_EQ(alert->message(), "4008009000");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    ASSERT_TRUE(driver_->pressAlertButton("取消"));
    // Cancelling dials nothing.
    EXPECT_EQ(opened().size(), 3u);
    tapRow(0, 3);
    ASSERT_TRUE(driver_->pressAlertButton("确定"));
    EXPECT_EQ(opened().back(), "tel://4008009000");
    // No row sends anything to the server.
    EXPECT_EQ(server_.requestCount(), 0u);
}

}  // namespace
}  // namespace marlevo
