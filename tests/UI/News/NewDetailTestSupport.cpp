/*
 * Sets up the article screen tests. The constructor gives every test the same default fixture
 * replies. The helpers build a page or a record, push the screen, bounce it behind a modal and
 * drive the share panel. open reads the request counts before the push. It then waits for one more
 * request of each kind rather than for a total, so it can be called several times in one test.
 */
#include "tests/UI/News/NewDetailTestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/SharePanel.h"
#include "platform/ui/SharePanelButton.h"
#include "platform/ui/WebView.h"

namespace marlevo {

NewDetailTest::NewDetailTest() {
    server_.reply(kGeneralPath, "KVR4117", json(R"({"STATE":0})"));
    server_.reply(kGeneralPath, "KVR4113", json(R"({"STATE":0})"));
    server_.reply(kGeneralPath, "KVR4107", json(R"({"STATE":0,"DATAS":[]})"));
    server_.reply(kGeneralPath, "KVR4118", json(R"({"STATE":0})"));
    // The article_view route answers 200 with an HTML page built by page(), using the default
    // body, so a pushed screen has a page to load.
    server_.reply("article_view", testsupport::FixtureReply(200, "text/html", page("文章标题")));
}

std::string NewDetailTest::page(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

std::shared_ptr<HomeListDATAS> NewDetailTest::record(const platform::Value& fields) {
    return HomeListDATAS::modelObjectWithDictionary(fields);
}

std::shared_ptr<NewDetailViewController> NewDetailTest::open(const std::shared_ptr<HomeListDATAS>& article,
                                                             bool answered) {
    auto screen = platform::ViewController::make<NewDetailViewController>();
    screen->setHomeListData(article);
    // These counts are taken before the push, so each wait below looks for exactly one new request
    // of its kind, even when earlier opens in the same test already sent some.
    const std::size_t comments = sent("KVR4107").size();
    const std::size_t counters = sent("KVR4113").size();
    const std::size_t states = sent("KVR4117").size();
    navigation_->pushViewController(screen, false);
    environment_.loop().runUntilIdle();
    // A null record, or one without an id, is not waited on: only the push and one idle run
    // happen.
    if (article && article->iDProperty()) {
        EXPECT_TRUE(waitForSent("KVR4107", comments + 1));
        EXPECT_TRUE(waitForSent("KVR4113", counters + 1));
        EXPECT_TRUE(waitForSent("KVR4117", states + 1));
        // With answered false the requests are confirmed as sent but their replies may still be
        // outstanding, for tests that hold replies.
        if (answered) {
            // The replies come back on the loop.
            EXPECT_TRUE(waitForReplies());
        }
    }
    return screen;
}

bool NewDetailTest::waitForPage(const NewDetailViewController& screen) {
    // The page counts as loaded only when the web view reports no load in progress and the
    // screen's own load counter is back at zero; the result tells the caller whether runUntil
    // reached that.
    return runUntil(
        [&] { return !screen.detailContentWebView()->isLoading() && screen.webLoadCount() == 0; });
}

void NewDetailTest::leaveAndComeBack(NewDetailViewController& screen) {
    auto modal = platform::ViewController::make<platform::ViewController>();
    // The present and the dismiss are not animated, and each is followed by an idle run so the
    // screen's disappear and appear handling has run before the caller checks it.
    screen.presentViewController(modal, false);
    environment_.loop().runUntilIdle();
    modal->dismissViewController(false);
    environment_.loop().runUntilIdle();
}

void NewDetailTest::tapPanelButton(NewDetailViewController& screen, const std::string& title) {
    screen.moreBtnAction();
    environment_.loop().runUntilIdle();
    // In a void helper, a failing ASSERT returns only from the helper, not from the test. The dump
    // is attached so a missing title shows what was on screen.
    ASSERT_TRUE(screen.activityView() && screen.activityView()->isShown());
    ASSERT_TRUE(driver_->tapText(title)) << driver_->lastError() << driver_->dump();
}

}  // namespace marlevo
