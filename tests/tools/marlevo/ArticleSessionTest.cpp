// A person reads an article against the demo server, as a console script: reads the page, likes
// it, pages through its comments, logs in at the gate with the sample account, posts a comment and
// shares the article to WeChat moments.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/tools/marlevo/DemoSession.h"

namespace marlevo::console {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++found;
    }
    return found;
}

TEST(ArticleSessionTest, ReadLikePageLogInCommentAndShareAnArticle) {
    DemoSession session;
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        // The article is opened as a person would: by its title in the Home list.
        "expect 现货电子交易平台年末成交额再创新高\n"
        "tap 现货电子交易平台年末成交额再创新高\n"
        "expect (web page: 现货电子交易平台年末成交额再创新高)\n"
        "page\n"
        "swipe left\n"
        "expect 热门评论\n"
        // The counters must be in before the like: its reply counts the label up by one.
        "expect 128\n"
        "tap zan_button_normal\n"
        "expect [image zan_button_selected *]\n"
        "expect 129\n"
        "scroll down\n"
        "scroll down\n"
        "scroll down\n"
        "wait 1\n"
        "expect (10 more rows below)\n"
        "tap 我要说两句\n"
        "expect LoginViewController\n"
        "type 手机号码 13700137000\n"
        "type 密码 demo1234\n"
        "tap 登录\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > NewDetailViewController ==\n"
        "tap 我要说两句\n"
        "type \"\" 这篇文章写得很清楚\n"
        "tap 发表\n"
        "expect 评论发布成功!\n"
        "wait 2\n"
        "scroll up\n"
        "scroll up\n"
        "scroll up\n"
        "expect 这篇文章写得很清楚\n"
        "tap geng_duo\n"
        "expect !! 更多  [关注版块]  [收藏]  [QQ好友]  [微信朋友圈]  [微信好友]  [新浪微博]  [取 消]\n"
        "tap 微信朋友圈\n"
        "expect (( share to 微信朋友圈 waits: share success|failure|cancel ))\n"
        "share success\n"
        "quit\n",
        "article.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    const std::string& printed = outcome.out;
    // "page" prints the article's own text and its numbered link.
    EXPECT_NE(printed.find("据平台统计，十二月上旬现货电子交易累计成交额"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[1] 查看分享页"), std::string::npos) << printed;
    // The screen shows the waiting share once; after "share success" it waits no more.
    EXPECT_EQ(count(printed, "\n(( share to 微信朋友圈 waits: share success|failure|cancel ))"), 1u)
        << printed;
}

}  // namespace
}  // namespace marlevo::console
