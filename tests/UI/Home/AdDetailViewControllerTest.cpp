// The advertisement page: "加载完成" each time the loads under way come back to none on a finish.

#include "src/UI/Home/AdDetailViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/WebView.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {
namespace {

using testsupport::FixtureReply;

// Pushes advertisement screens onto the client fixture's navigation controller and reads back the
// alerts they raise.
class AdDetailTest : public testsupport::ClientFixture {
protected:
    // Sets the address before the push, then runs the loop until idle so the push and whatever it
    // queues have run before this returns.
    std::shared_ptr<AdDetailViewController> open(const std::optional<std::string>& url) {
        auto screen = platform::ViewController::make<AdDetailViewController>();
        screen->setAdURL(url);
        navigation_->pushViewController(screen, false);
        environment_.loop().runUntilIdle();
        return screen;
    }
    // True once the web view reports no load under way within runUntil's limit.
    bool waitForLoads(const AdDetailViewController& screen) {
        return runUntil([&] { return !screen.contentWebView()->isLoading(); });
    }
    static std::vector<std::shared_ptr<platform::AlertView>> alerts() {
        return platform::AlertView::pending();
    }
};

TEST_F(AdDetailTest, APageWithFramesGivesOneAlertWhenTheLastLoadFinishes) {
    server_.reply(
        "ad",
        FixtureReply(
            200, "text/html",
            "<title>广告</title><p>促销</p><iframe src=\"/f1\"></iframe><iframe src=\"/f2\"></iframe>"));
    server_.reply("f1", FixtureReply(200, "text/html", "<p>一</p>"));
    // The 0.2 delay makes the second frame finish after the page and the first frame, so an alert
    // per finished load would show as more than one.
    server_.reply("f2", FixtureReply(200, "text/html", "<p>二</p>").withDelay(0.2));
    auto screen = open(server_.url("ad"));
    ASSERT_TRUE(waitForLoads(*screen));

    // One alert only, raised when the loads under way fell to none, and the count is back at 0.
    ASSERT_EQ(alerts().size(), 1u);
    const auto& alert = *alerts().front();
    EXPECT_EQ(alert.title(), "");
    EXPECT_EQ(alert.message(), "加载完成");
    EXPECT_EQ(alert.buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
    EXPECT_EQ(screen->webLoadCount(), 0);
    EXPECT_EQ(screen->contentWebView()->frame(), platform::Rect(0, 0, 320, 504));
}

TEST_F(AdDetailTest, ALoadStartedAfterTheCountFellToNoneGivesAFurtherAlert) {
    server_.reply("ad", FixtureReply(200, "text/html", "<p><a href=\"/next\">下一页</a></p>"));
    server_.reply("next", FixtureReply(200, "text/html", "<p>第二页</p>"));
    auto screen = open(server_.url("ad"));
    ASSERT_TRUE(waitForLoads(*screen));
    // Dismisses the first alert so the count below sees only the alert from the followed link.
    ASSERT_TRUE(driver_->pressAlertButton("确定"));
    ASSERT_EQ(screen->contentWebView()->links().size(), 1u);
    EXPECT_EQ(screen->contentWebView()->links()[0].url, server_.url("next"));
    ASSERT_TRUE(screen->contentWebView()->followLink(1));
    ASSERT_TRUE(waitForLoads(*screen));
    ASSERT_EQ(alerts().size(), 1u) << screen->contentWebView()->pageText() << screen->webLoadCount();
    EXPECT_EQ(alerts().front()->message(), "加载完成");
}

TEST_F(AdDetailTest, PagesThatFailOrCannotBeLoadedShowNoAlert) {
    struct Case {
        const char* what;
        std::optional<std::string> url;
    };
    server_.reply("missing", FixtureReply(404, "text/html", "gone"));
    // Only the 404 case reaches the server; the missing, file and script addresses send nothing,
    // so the server sees one request in all.
    const std::vector<Case> cases = {
        {"a page whose only load fails", server_.url("missing")},
        {"no address", std::nullopt},
        {"a file address", "file:///etc/passwd"},
        {"a script address", "javascript:alert(1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = open(c.url);
        ASSERT_TRUE(waitForLoads(*screen));
        environment_.loop().runUntilIdle();
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(screen->webLoadCount(), 0);
        // Pops each screen before the next case, so every case pushes onto the same base
        // controller.
        navigation_->popViewController(false);
        environment_.loop().runUntilIdle();
    }
    EXPECT_EQ(server_.requestCount(), 1u);
}

}  // namespace
}  // namespace marlevo
