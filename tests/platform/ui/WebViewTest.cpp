// The web view: pages and frames fetched over HTTP from the fixture server, the order of its load
// reports, superseded loads, refused addresses, and what it reads from a page.

#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/HtmlDocument.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

using testsupport::FixtureReply;

// Writes down what the web view reports, one word each: "start", "finish", "fail:<kind>",
// "ask:<url>".
class Recorder : public WebViewDelegate {
public:
    // A navigation the view reports as LinkClicked is written "link:<url>", any other "ask:<url>".
    // Any URL containing "refused" is turned down, which is how these tests make the delegate
    // refuse a frame or a link.
    bool shouldStartLoadWithRequest(WebView&, const std::string& url, WebNavigationType type) override {
        events.push_back(std::string(type == WebNavigationType::LinkClicked ? "link:" : "ask:") + url);
        return url.find("refused") == std::string::npos;
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    // Only a Cancelled error becomes "fail:cancelled"; every other kind is a bare "fail". This
    // keeps a superseded load apart from a server error such as a 404 or 500.
    void didFailLoadWithError(WebView&, const WebError& error) override {
        events.push_back(error.kind == WebError::Kind::Cancelled ? "fail:cancelled" : "fail");
    }
    std::vector<std::string> events;
};

class WebViewTest : public testsupport::EnvironmentTest {
protected:
    // The delegate is set before any test runs, so the first loadRequest is already asked of the
    // recorder.
    WebViewTest() { web_->setDelegate(recorder_); }

    bool waitUntilLoaded() {
        // Returns false when the load has not ended within the limit. Tests ASSERT on it so they
        // stop rather than read a half-loaded page.
        return environment_.loop().runUntil([&] { return !web_->isLoading(); }, 5);
    }

    testsupport::FixtureServer server_;
    std::shared_ptr<WebView> web_ = View::make<WebView>(Rect(0, 0, 320, 400));
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

// Frames are asked for only once the page has come. The refused frame gets "ask" with no "start".
// The 404 of f2 fails before the delayed f1 finishes, and the page finishes last of all.
TEST_F(WebViewTest, APageAndItsFramesStartAndEndInThePlatformsOrder) {
    server_.reply("page", FixtureReply(200, "text/html",
                                       "<title>页</title><p>正文</p><iframe src=\"f1\"></iframe>"
                                       "<iframe src=\"/f2\"></iframe><iframe src=\"refused\"></iframe>"));
    // The 0.2 delay on f1 lets f2's 404 arrive first, which fixes "fail" before f1's "finish" in
    // the expected list.
    server_.reply("f1", FixtureReply(200, "text/html", "<p>一</p><a href=\"/x\">X</a>").withDelay(0.2));
    server_.reply("f2", FixtureReply(404, "text/html", "missing"));
    ASSERT_TRUE(web_->loadRequest(server_.url("page")));
    EXPECT_TRUE(web_->isLoading());
    ASSERT_TRUE(waitUntilLoaded());

    const std::vector<std::string> expected = {
        "ask:" + server_.url("page"),
        "start",  // the page
        "ask:" + server_.url("f1"),
        "start",  // its frames, once it has come
        "ask:" + server_.url("f2"),
        "start",                          //
        "ask:" + server_.url("refused"),  // refused by the delegate: never started
        "fail",                           // f2's 404
        "finish",                         // f1
        "finish",                         // the page, last
    };
    EXPECT_EQ(recorder_->events, expected);
    EXPECT_EQ(web_->title(), "页");
    // The frames' paragraphs follow the page's own, in the order the frames appear, so "一" and "X"
    // from f1 come after "正文".
    EXPECT_EQ(web_->paragraphs(), (std::vector<std::string>{"正文", "一", "X"}));
    // The text is the title, then each paragraph, then the links numbered from 1. Here the only
    // link is f1's, giving "[1] X".
    EXPECT_EQ(web_->pageText(), "页\n正文\n一\nX\n[1] X\n");
}

TEST_F(WebViewTest, ANewPageCancelsTheLoadInFlightAndItsLateReplyIsDropped) {
    server_.reply("slow", FixtureReply(200, "text/html", "<title>慢</title>").withDelay(0.5));
    server_.reply("fast", FixtureReply(200, "text/html", "<title>快</title>"));
    ASSERT_TRUE(web_->loadRequest(server_.url("slow")));
    // Waiting until the slow request has reached the server makes the second load cancel a load
    // that is really in flight.
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 1));
    ASSERT_TRUE(web_->loadRequest(server_.url("fast")));
    ASSERT_TRUE(waitUntilLoaded());
    // Waiting until the server has nothing in flight, then running idle, gives the slow reply time
    // to arrive. The title still being "快" shows that it was dropped.
    ASSERT_TRUE(environment_.loop().runUntil([&] { return server_.inFlight() == 0; }, 5));
    environment_.loop().runUntilIdle();

    EXPECT_EQ(recorder_->events,
              (std::vector<std::string>{"ask:" + server_.url("slow"), "start", "ask:" + server_.url("fast"),
                                        "fail:cancelled", "start", "finish"}));
    EXPECT_EQ(web_->title(), "快");
    EXPECT_EQ(web_->url(), server_.url("fast"));
}

TEST_F(WebViewTest, OnlyHttpAndHttpsAddressesAreLoaded) {
    for (const std::string url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x",
                                  "marlevo://open", "", "not a url"}) {
        SCOPED_TRACE(url);
        // Each address is refused at once: no "ask", no "start" and no request sent, which the
        // checks after the loop confirm.
        EXPECT_FALSE(web_->loadRequest(url));
        EXPECT_FALSE(web_->isLoading());
    }
    EXPECT_TRUE(recorder_->events.empty());
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(WebViewTest, FollowingALinkAsksTheDelegateAsALinkAndLoadsIt) {
    server_.reply("one", FixtureReply(200, "text/html",
                                      "<a href=\"two?x=1\">第二页</a><a href=\"mailto:a@b\">信</a>"
                                      "<a href=\"refused\">不行</a>"));
    server_.reply("two", FixtureReply(200, "text/html", "<title>二</title>"));
    ASSERT_TRUE(web_->loadRequest(server_.url("one")));
    ASSERT_TRUE(waitUntilLoaded());
    // All three links are kept, mailto included. "two?x=1" is resolved against the page's address,
    // keeping its query.
    ASSERT_EQ(web_->links().size(), 3u);
    EXPECT_EQ(web_->links()[0], (HtmlLink{"第二页", server_.url("two?x=1")}));

    recorder_->events.clear();
    // followLink counts from 1, like the "[n]" numbers in pageText: 0 and 4 are out of range for
    // three links. Only the refused link reaches the delegate; the mailto link is turned down
    // before asking.
    EXPECT_FALSE(web_->followLink(0));
    EXPECT_FALSE(web_->followLink(4));
    EXPECT_FALSE(web_->followLink(2));  // not http
    EXPECT_FALSE(web_->followLink(3));  // refused by the delegate
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"link:" + server_.url("refused")}));
    ASSERT_TRUE(web_->followLink(1));
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(web_->title(), "二");
    EXPECT_EQ(server_.requests("two").at(0).target, "/two?x=1");
}

TEST_F(WebViewTest, APageThatCannotBeFetchedFailsOnce) {
    server_.setDefaultReply(FixtureReply(500, "text/html", "error"));
    // A 500 reply gives one ask, one start and one fail, with no finish and an empty page text.
    ASSERT_TRUE(web_->loadRequest(server_.url("broken")));
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(recorder_->events, (std::vector<std::string>{"ask:" + server_.url("broken"), "start", "fail"}));
    EXPECT_EQ(web_->pageText(), "");
}

TEST(HtmlDocumentTest, ReadsTitleBlocksLinksAndFramesAndNeverFailsOnBadBytes) {
    struct Case {
        const char* what;
        std::string html;
        std::string title;
        std::vector<std::string> paragraphs;
        std::vector<HtmlLink> links;
        std::vector<std::string> frames;
    };
    const std::vector<Case> cases = {
        {"blocks in reading order, white space collapsed",
         "<html><head><title> 标题 </title><style>p{}</style><script>var a=1;</script></head>"
         "<body><h1>大  标题</h1><p>第一段\n  续</p><div>块<br>换行</div><ul><li>项</li></ul></body></html>",
         "标题",
         {"大 标题", "第一段 续", "块", "换行", "项"},
         {},
         {}},
        {"links resolved against the page",
         "<p>看<a href=\"/a?id=1&amp;b=2\">这里</a></p><a href=\"http://other.example/x\"></a>",
         "",
         {"看这里"},
         {{"这里", "http://h.example/a?id=1&b=2"}, {"http://other.example/x", "http://other.example/x"}},
         {}},
        {"frames of http addresses only",
         "<iframe src=\"f.html\"></iframe><frame src=\"javascript:x\"><iframe "
         "src=\"https://s.example/\"></iframe>",
         "",
         {},
         {},
         {"http://h.example/dir/f.html", "https://s.example/"}},
        {"not HTML at all", std::string("\x00\xff\xfe<<<>>>&&&", 12), "", {}, {}, {}},
        {"unclosed tags", "<p>一<p>二<div>三", "", {"一", "二", "三"}, {}, {}},
        {"nothing", "", "", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HtmlDocument document = HtmlDocument::parse(c.html, "http://h.example/dir/page");
        EXPECT_EQ(document.title, c.title);
        EXPECT_EQ(document.paragraphs, c.paragraphs);
        EXPECT_EQ(document.links, c.links);
        EXPECT_EQ(document.frames, c.frames);
    }
}

}  // namespace
}  // namespace platform
