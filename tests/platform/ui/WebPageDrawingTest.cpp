// What the web view draws of a page: the body only (never the title), its style sheet and inline
// styles, its pictures fetched from the fixture server (placeholders before and instead), links in
// place, and pages that are too big or malformed.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/PngPixels.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"

namespace platform {
namespace {

using testsupport::FixtureReply;
using testsupport::near;
using testsupport::PngPixels;
using testsupport::Rgba;

constexpr Rgba kDarkText{20, 20, 20, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kGreen{0, 170, 0, 255};
constexpr Rgba kBarBlue{49, 108, 188, 255};
constexpr Rgba kPictureGrey{128, 128, 128, 255};
constexpr Rgba kPlaceholderFill{229, 229, 234, 255};

// Records the addresses the web view asks about, links apart.
class LinkRecorder : public WebViewDelegate {
public:
    bool shouldStartLoadWithRequest(WebView&, const std::string& url, WebNavigationType type) override {
        asked.push_back(std::string(type == WebNavigationType::LinkClicked ? "link:" : "ask:") + url);
        return true;
    }
    std::vector<std::string> asked;
};

class WebPageDrawingTest : public testsupport::EnvironmentTest {
protected:
    WebPageDrawingTest() {
        web_->setDelegate(recorder_);
        window_->addSubview(web_);
        window_->makeKeyAndVisible();
    }

    // Loads the page from the fixture server and waits until it has come.
    void show(const std::string& html) {
        server_.reply("page", FixtureReply(200, "text/html", html));
        ASSERT_TRUE(web_->loadRequest(server_.url("page")));
        ASSERT_TRUE(environment_.loop().runUntil([&] { return !web_->isLoading(); }, 5));
    }

    // The web view drawn, at scale 2.
    std::unique_ptr<PngPixels> snap() {
        const auto file = environment_.home() / "web.png";
        EXPECT_TRUE(Renderer::renderToPng(*web_, file));
        return std::make_unique<PngPixels>(file);
    }

    // Rows (in points) of the picture that hold a pixel near the colour.
    static std::vector<int> rowsWith(const PngPixels& pixels, Rgba colour, int tolerance = 40) {
        std::vector<int> rows;
        for (int y = 0; y < pixels.height() / 2; ++y) {
            if (pixels.countUnlike(Rect(0, y, pixels.width() / 2.0, 1), colour, tolerance) <
                pixels.width() * 2) {
                rows.push_back(y);
            }
        }
        return rows;
    }
    // Pixels near the colour within the rectangle (points).
    static int countLike(const PngPixels& pixels, Rect rect, Rgba colour, int tolerance = 40) {
        const int all = static_cast<int>(rect.width() * 2) * static_cast<int>(rect.height() * 2);
        return all - pixels.countUnlike(rect, colour, tolerance);
    }

    testsupport::FixtureServer server_;
    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<WebView> web_ = View::make<WebView>(Rect(0, 0, 320, 400));
    std::shared_ptr<LinkRecorder> recorder_ = std::make_shared<LinkRecorder>();
    testsupport::ScreenDriver driver_{window_};
};

TEST_F(WebPageDrawingTest, TheTitleIsNotDrawnAndTheHeadingOnce) {
    show(
        "<html><head><title>文章标题</title></head><body>"
        "<h1 style=\"color:#ff0000\">文章标题</h1></body></html>");
    const auto pixels = snap();
    // The heading is red and drawn once: one band of red rows, no dark text anywhere.
    const std::vector<int> red = rowsWith(*pixels, kRed);
    ASSERT_FALSE(red.empty());
    EXPECT_LT(red.back() - red.front(), 30) << "the heading takes one line";
    EXPECT_EQ(countLike(*pixels, Rect(0, 0, 320, 400), kDarkText, 30), 0)
        << "nothing drawn in the text colour";
    EXPECT_EQ(web_->pageText(), "文章标题\n文章标题\n") << "the console's text keeps the title";
}

TEST_F(WebPageDrawingTest, StyleRulesAndInlineStylesColourTheirElementsAndDisplayNoneHides) {
    show(
        "<html><head><style>/* a sheet */ body{margin:0} .bar{background:#316cbc;color:#fff;padding:12px "
        "16px}"
        " main .meta{color:#00aa00;font-size:12px} #gone, .hidden{display:none} p{margin:4px 0}"
        " @media print { p { color: red } } a:hover{color:#ff0000}</style></head><body>"
        "<div class=\"bar\">蓝条</div><main><p class=\"meta\">来源 · 作者</p>"
        "<p id=\"gone\">不见</p><p class=\"hidden\">也不见</p><p style=\"display:none\">还不见</p>"
        "<p style=\"color:#ff0000;font-weight:bold\">红字</p></main>"
        "<p class=\"meta\">不在 main 里</p></body></html>");
    const auto pixels = snap();

    // The bar: blue across the whole width at its top, its text white on it.
    for (double x : {2.0, 160.0, 318.0}) {
        EXPECT_TRUE(near(pixels->atPoint(x, 2), kBarBlue)) << "x " << x;
    }
    const std::vector<int> blue = rowsWith(*pixels, kBarBlue, 10);
    ASSERT_FALSE(blue.empty());
    EXPECT_EQ(blue.front(), 0);
    EXPECT_GE(blue.back(), 30) << "12 points of padding above and below its line";
    EXPECT_GT(countLike(*pixels, Rect(0, 0, 320, blue.back()), Rgba{255, 255, 255, 255}, 10), 0);

    // The meta line is green below the bar; the red paragraph follows; the hidden ones take no room.
    const std::vector<int> green = rowsWith(*pixels, kGreen);
    const std::vector<int> red = rowsWith(*pixels, kRed);
    ASSERT_FALSE(green.empty());
    ASSERT_FALSE(red.empty());
    EXPECT_GT(green.front(), blue.back());
    EXPECT_LT(green.back() - green.front(), 16) << "one line of 12-point text";
    EXPECT_GT(red.front(), green.back());
    EXPECT_LT(red.front() - green.back(), 30) << "nothing hidden takes room between them";
    // The descendant rule does not reach the paragraph outside main: it is drawn in the text colour.
    EXPECT_GT(countLike(*pixels, Rect(0, red.back(), 320, 60), kDarkText, 30), 0);
    EXPECT_EQ(countLike(*pixels, Rect(0, red.back() + 1, 320, 60), kGreen), 0);
}

TEST_F(WebPageDrawingTest, APictureShowsAPlaceholderWhileLoadingThenItsPixels) {
    server_.reply("pic.png", FixtureReply(200, "image/png", testsupport::makePng(40, 30)).withDelay(0.3));
    show("<body style=\"margin:0\"><img src=\"pic.png\" alt=\"图\"><p>下文</p></body>");
    {
        const auto pixels = snap();
        EXPECT_TRUE(near(pixels->atPoint(20, 15), kPlaceholderFill)) << "a placeholder while it loads";
    }
    const std::string url = server_.url("pic.png");
    ASSERT_TRUE(
        environment_.loop().runUntil([&] { return ImageLoader::shared().cachedImage(url) != nullptr; }, 5));
    environment_.loop().runUntilIdle();
    const auto pixels = snap();
    EXPECT_TRUE(near(pixels->atPoint(20, 15), kPictureGrey)) << "the picture at its own size";
    EXPECT_TRUE(near(pixels->atPoint(39, 29), kPictureGrey));
    EXPECT_FALSE(near(pixels->atPoint(41, 15), kPictureGrey)) << "and no wider";
    // The paragraph after it stands below it.
    const std::vector<int> dark = rowsWith(*pixels, kDarkText, 30);
    ASSERT_FALSE(dark.empty());
    EXPECT_GE(dark.front(), 30);
    EXPECT_EQ(server_.requests("pic.png").size(), 1u);
}

TEST_F(WebPageDrawingTest, PicturesOfOtherSchemesAreNeverFetchedAndFailuresKeepTheirPlaceholder) {
    server_.reply("missing.png", FixtureReply(404, "text/plain", "no"));
    server_.reply("notpng.png", FixtureReply(200, "image/png", "not a picture"));
    const std::string port = std::to_string(server_.port());
    show(
        "<body style=\"margin:0\">"
        "<img src=\"file:///etc/hostname\" width=\"50\" height=\"20\">"
        "<img src=\"ftp://127.0.0.1:" +
        port +
        "/pic.png\" width=\"50\" height=\"20\">"
        "<img src=\"javascript:fetch('/pic.png')\" width=\"50\" height=\"20\">"
        "<img src=\"data:image/png;base64,iVBORw0KGgo=\" width=\"50\" height=\"20\">"
        "<img src=\"missing.png\" width=\"50\" height=\"20\"><img src=\"notpng.png\" width=\"50\" "
        "height=\"20\">"
        "<script>document.write('<img src=\"/pic.png\">')</script></body>");
    ASSERT_TRUE(environment_.loop().runUntil([&] { return server_.requestCount() == 3; }, 5));
    ASSERT_TRUE(environment_.loop().runUntil([&] { return server_.inFlight() == 0; }, 5));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(server_.requests("pic.png").size(), 0u);
    EXPECT_EQ(server_.requests("missing.png").size(), 1u);
    EXPECT_EQ(server_.requests("notpng.png").size(), 1u);
    const auto pixels = snap();
    // Six placeholders of 50 x 20 side by side.
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(near(pixels->atPoint(50 * i + 25, 10), kPlaceholderFill)) << "picture " << i;
    }
}

TEST_F(WebPageDrawingTest, LinksAreDrawnInPlaceAndATapOnOneAsksTheDelegate) {
    show(
        "<body style=\"margin:0\"><p style=\"margin:0\">请看<a href=\"/next\">这里</a>吧</p>"
        "<p style=\"margin:0\"><a href=\"/second\" style=\"color:#ff0000\">第二</a></p></body>");
    const auto pixels = snap();
    // Link blue on the first line, in the middle of it: "请看" is 28 points wide at 14 points.
    const std::vector<int> blue = rowsWith(*pixels, kBarBlue, 30);
    ASSERT_FALSE(blue.empty());
    EXPECT_LT(blue.back(), 17) << "no footnote lines below";
    EXPECT_EQ(countLike(*pixels, Rect(0, 0, 27, 17), kBarBlue, 30), 0);
    EXPECT_GT(countLike(*pixels, Rect(28, 0, 28, 17), kBarBlue, 30), 0);
    EXPECT_GT(countLike(*pixels, Rect(0, 0, 27, 17), kDarkText, 30), 0);
    // The second link keeps its own colour; nothing follows the two lines.
    const std::vector<int> red = rowsWith(*pixels, kRed);
    ASSERT_FALSE(red.empty());
    EXPECT_GE(red.front(), 16);
    EXPECT_LT(red.back(), 34);
    EXPECT_EQ(countLike(*pixels, Rect(0, 36, 320, 364), kDarkText, 30), 0);
    EXPECT_EQ(web_->pageText(), "请看这里吧\n第二\n[1] 这里\n[2] 第二\n");

    // A tap on the link's text follows it through the delegate; a tap beside it does nothing.
    recorder_->asked.clear();
    driver_.tapAt(*web_, Point(10, 8));
    EXPECT_TRUE(recorder_->asked.empty());
    driver_.tapAt(*web_, Point(40, 8));
    EXPECT_EQ(recorder_->asked, (std::vector<std::string>{"link:" + server_.url("next")}));
}

// A whole PNG file that says it is width x height pixels, with a few bytes of data only.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    testsupport::ImageBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    testsupport::ImageBytes header;
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    header.insert(header.end(), {8, 6, 0, 0, 0});  // depth 8, RGBA
    testsupport::appendPngChunk(png, "IHDR", header);
    testsupport::appendPngChunk(png, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xff, 0xff});
    testsupport::appendPngChunk(png, "IEND", {});
    return std::string(png.begin(), png.end());
}

TEST_F(WebPageDrawingTest, AFramesLinksAreDrawnAfterThePageAndTappedByTheirOwnNumber) {
    server_.reply("frame", FixtureReply(200, "text/html",
                                        "<body style=\"margin:0\"><p style=\"margin:0\">"
                                        "<a href=\"/in-frame\">框内</a></p></body>"));
    show(
        "<body style=\"margin:0\"><p style=\"margin:0\"><a href=\"/on-page\">页上</a></p>"
        "<iframe src=\"frame\"></iframe></body>");
    EXPECT_EQ(web_->pageText(), "页上\n框内\n[1] 页上\n[2] 框内\n");
    recorder_->asked.clear();
    driver_.tapAt(*web_, Point(10, 24));  // the frame's line, below the page's
    EXPECT_EQ(recorder_->asked, (std::vector<std::string>{"link:" + server_.url("in-frame")}));
}

TEST_F(WebPageDrawingTest, HugeAndMalformedPagesAndPicturesGetAClearOutcome) {
    // A picture that says it is 8000 x 8000 pixels comes, but its pixels are never decoded: it is
    // shown as a placeholder as wide as the page. One that says 60000 x 60000 does not come (the
    // loader takes at most 67,108,864 pixels): a placeholder of a picture that failed stands in.
    const struct {
        std::uint32_t side;
        bool arrives;
        std::vector<double> placeholderAt;  // x at y 60 (and y 160 for one that arrived)
        std::vector<double> pageAt;
    } claims[] = {
        {8000, true, {2.0, 160.0, 317.0}, {}},
        {60000, false, {2.0, 150.0}, {170.0, 317.0}},
    };
    for (const auto& claim : claims) {
        SCOPED_TRACE(claim.side);
        const std::string name = "huge" + std::to_string(claim.side) + ".png";
        server_.reply(name, FixtureReply(200, "image/png", pngClaiming(claim.side, claim.side)));
        LogCapture log;
        show("<body style=\"margin:0\"><img src=\"" + name + "\"><p>后</p></body>");
        const std::string hugeUrl = server_.url(name);
        ASSERT_TRUE(environment_.loop().runUntil(
            [&] {
                return ImageLoader::shared().cachedImage(hugeUrl) != nullptr || log.contains("no image from");
            },
            5));
        environment_.loop().runUntilIdle();
        EXPECT_EQ(ImageLoader::shared().cachedImage(hugeUrl) != nullptr, claim.arrives);
        const auto pixels = snap();
        for (double x : claim.placeholderAt) {
            EXPECT_TRUE(near(pixels->atPoint(x, 60), kPlaceholderFill)) << "x " << x;
            if (claim.arrives) {
                EXPECT_TRUE(near(pixels->atPoint(x, 160), kPlaceholderFill)) << "x " << x;
            }
        }
        for (double x : claim.pageAt) {
            EXPECT_FALSE(near(pixels->atPoint(x, 60), kPlaceholderFill)) << "x " << x;
        }
    }

    std::string deep;
    for (int i = 0; i < 5000; ++i) {
        deep += "<div style=\"margin:1px;color:#00aa00\">";
    }
    std::string many;
    for (int i = 0; i < 30000; ++i) {
        many += "<p>段</p><img src=\"none" + std::to_string(i % 100) + ".png\">";
    }
    const std::vector<std::string> pages = {
        deep + "深</body>",
        "<style>" + std::string(200000, '{') + "p{color:red" + "</style><p>乱</p>",
        many,
        std::string("<p style=\"color:#zzz;font-size:-9999px;margin:1e308px;padding:nan\">怪</p>"),
    };
    for (const std::string& html : pages) {
        SCOPED_TRACE(html.substr(0, 60));
        show(html);
        environment_.loop().runUntil([&] { return server_.inFlight() == 0; }, 10);
        environment_.loop().runUntilIdle();
        const auto pixels = snap();
        ASSERT_TRUE(pixels->ok());
    }
    std::size_t pictureRequests = 0;
    for (int i = 0; i < 100; ++i) {
        pictureRequests += server_.requests("none" + std::to_string(i) + ".png").size();
    }
    EXPECT_LE(pictureRequests, 64u) << "at most 64 pictures of a page are fetched";
}

}  // namespace
}  // namespace platform
