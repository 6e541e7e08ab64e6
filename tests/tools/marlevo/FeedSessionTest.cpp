// A person reads the news against the demo server, as a console script: Home's banners and rows,
// an article and its read mark, the News tab, a category, the next category and older pages.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/tools/marlevo/DemoSession.h"

namespace marlevo::console {
namespace {

TEST(FeedSessionTest, HomeNewsACategoryAndItsOlderPages) {
    DemoSession session;
    const DemoSession::Outcome outcome = session.run(
        "expect banner page 1/4  仓单质押融资服务上线\n"
        // Ten rows: three in view under the banners.
        "expect (7 more rows below)\n"
        "tap banner\n"
        "expect NewDetailViewController\n"
        "back\n"
        "row 2\n"
        "expect 物流资讯\n"
        "back\n"
        "expect 北方线路注意低温与限行  物流中心  12-11 08:45  (read)\n"
        "tab 1\n"
        "expect banner page 1/2  农产品专区上线\n"
        "expect [物流资讯 #2]\n"
        "tap 物流资讯\n"
        "expect NewsListViewController\n"
        "expect 冬季干线运输提示\n"
        "swipe left\n"
        "expect 仓单质押融资服务上线，最快当日放款\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        // The end of the first page: the last scroll pulled up the next twenty.
        "expect more rows below\n"
        "scroll down\n"
        "scroll down\n"
        "expect （第2\n"
        "quit\n",
        "feed.script");
    EXPECT_EQ(outcome.code, 0) << outcome.err << outcome.out;
}

}  // namespace
}  // namespace marlevo::console
