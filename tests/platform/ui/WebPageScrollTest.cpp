// A page longer than its web view scrolls: a drag (or an offset set by code) shows its lower
// part, which is drawn and tapped where it shows; a new page starts at the top.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/PngPixels.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

using testsupport::FixtureReply;
using testsupport::near;
using testsupport::PngPixels;
using testsupport::Rgba;

constexpr Rgba kBlockRed{255, 0, 0, 255};
constexpr Rgba kPageLinkBlue{49, 108, 188, 255};

// A page of 524 points: a first screen of 400 (a line of 24 and 376 of padding), a red block of
// 100, then a link on a line of 24.
constexpr char kLongPage[] =
    "<body style=\"margin:0\">"
    "<div style=\"padding:0 0 376px 0\"><p style=\"margin:0;font-size:20px\">顶部</p></div>"
    "<div style=\"background:#ff0000;padding:0 0 76px 0\"><p "
    "style=\"margin:0;font-size:20px\">第二屏</p></div>"
    "<p style=\"margin:0;font-size:20px\"><a href=\"/end\">底部链接</a></p></body>";

class LinkAsked : public WebViewDelegate {
public:
    bool shouldStartLoadWithRequest(WebView&, const std::string& url, WebNavigationType type) override {
        if (type == WebNavigationType::LinkClicked) {
            links.push_back(url);
        }
        return true;
    }
    std::vector<std::string> links;
};

class WebPageScrollTest : public testsupport::EnvironmentTest {
protected:
    WebPageScrollTest() {
        web_->setDelegate(asked_);
        window_->addSubview(web_);
        window_->makeKeyAndVisible();
    }

    void show(const std::string& path, const std::string& html) {
        server_.reply(path, FixtureReply(200, "text/html", html));
        ASSERT_TRUE(web_->loadRequest(server_.url(path)));
        ASSERT_TRUE(environment_.loop().runUntil([&] { return !web_->isLoading(); }, 5));
        environment_.loop().runUntilIdle();
    }

    std::unique_ptr<PngPixels> snap() {
        const auto file = environment_.home() / "scrolled.png";
        EXPECT_TRUE(Renderer::renderToPng(*window_, file));
        return std::make_unique<PngPixels>(file);
    }
    static int countLike(const PngPixels& pixels, Rect rect, Rgba colour) {
        const int all = static_cast<int>(rect.width() * 2) * static_cast<int>(rect.height() * 2);
        return all - pixels.countUnlike(rect, colour, 40);
    }

    testsupport::FixtureServer server_;
    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<WebView> web_ = View::make<WebView>(Rect(0, 0, 320, 400));
    std::shared_ptr<LinkAsked> asked_ = std::make_shared<LinkAsked>();
    testsupport::ScreenDriver driver_{window_};
};

TEST_F(WebPageScrollTest, ADragShowsTheLowerPartOfALongPageWhereItIsDrawnAndTapped) {
    show("long", kLongPage);
    ASSERT_TRUE(web_->scrollView());
    EXPECT_EQ(web_->scrollView()->contentSize(), Size(320, 524));
    {
        const auto pixels = snap();
        EXPECT_EQ(countLike(*pixels, Rect(0, 0, 320, 400), kBlockRed), 0)
            << "the red block is below the view";
    }

    // The finger goes up 300 points and lets go: the page stops at its end, 124 down.
    ASSERT_TRUE(driver_.dragAlong(*web_, {Point(160, 350), Point(160, 200), Point(160, 50)}));
    environment_.advance(1);
    EXPECT_EQ(web_->scrollView()->contentOffset(), Point(0, 124));
    {
        const auto pixels = snap();
        // The red block from 276 to 376 of the view, the link's line below it, and below the
        // web view the window as it was.
        EXPECT_TRUE(near(pixels->atPoint(160, 280), kBlockRed));
        EXPECT_TRUE(near(pixels->atPoint(160, 372), kBlockRed));
        EXPECT_EQ(countLike(*pixels, Rect(0, 0, 320, 270), kBlockRed), 0);
        EXPECT_GT(countLike(*pixels, Rect(0, 377, 320, 23), kPageLinkBlue), 20) << "the link";
        EXPECT_EQ(countLike(*pixels, Rect(0, 400, 320, 168), kBlockRed), 0);
    }
    // The link is tapped where it shows now.
    ASSERT_TRUE(driver_.tapAt(*web_, Point(30, 388)));
    EXPECT_EQ(asked_->links, (std::vector<std::string>{server_.url("end")}));

    // Dragged down again, past the top, it comes back to the top.
    ASSERT_TRUE(driver_.dragAlong(*web_, {Point(160, 50), Point(160, 500)}));
    environment_.advance(1);
    EXPECT_EQ(web_->scrollView()->contentOffset(), Point(0, 0));
}

TEST_F(WebPageScrollTest, ANewPageStartsAtTheTopAndAShortOrFixedPageDoesNotScroll) {
    show("long", kLongPage);
    web_->scrollView()->setContentOffset(Point(0, 124));
    show("short", "<body style=\"margin:0\"><p style=\"margin:0;font-size:20px\">短</p></body>");
    EXPECT_EQ(web_->scrollView()->contentOffset(), Point(0, 0));
    EXPECT_EQ(web_->scrollView()->contentSize(), Size(320, 24));
    EXPECT_FALSE(web_->scrollView()->scrollsUpAndDown());

    show("long", kLongPage);
    EXPECT_EQ(web_->scrollView()->contentOffset(), Point(0, 0));
    EXPECT_TRUE(web_->scrollView()->scrollsUpAndDown());
    web_->setScrollEnabled(false);
    EXPECT_FALSE(web_->scrollView()->isScrollEnabled());
    EXPECT_FALSE(driver_.dragAlong(*web_, {Point(160, 350), Point(160, 50)}));
    environment_.advance(1);
    EXPECT_EQ(web_->scrollView()->contentOffset(), Point(0, 0));
}

}  // namespace
}  // namespace platform
