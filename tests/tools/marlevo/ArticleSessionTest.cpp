// A person reads an article against the demo server, as a console script: reads the page, likes
// it, pages through its comments, logs in at the gate with the sample account, posts a comment and
// shares the article to WeChat moments. And, at a terminal, follows the section of an article
// opened by its id, as a banner opens it.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/support/TestEnvironment.h"
#include "tests/tools/marlevo/DemoSession.h"
#include "tests/tools/marlevo/MarlevoProgram.h"
#include "tools/demo-server/DemoServer.h"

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

// An article opened by its id has no section in its record; the screen's title shows the one the
// state reply names, and the follow goes to it. The demo server takes a follow only of a section it
// knows, and the state reply of the article opened again says whether its section is followed.
TEST(ArticleSessionTest, FollowTheSectionOfAnArticleOpenedByItsIdAtATerminal) {
    const std::filesystem::path home = testsupport::makeTemporaryFolder();
    {
        demo::DemoServer server(DemoSession::inMemory(), [](const std::string&, const std::string&) {});
        server.start();
        programtest::TerminalMarlevo terminal(
            {"--home", (home / "app").string(), "--server", server.baseUrl()},
            {{"LC_ALL", "C.UTF-8"},
             {"TERM", "xterm"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").string()}});
        ASSERT_TRUE(terminal.started());
        const double limit = 30;
        const auto command = [&](const std::string& line, const std::string& shows) {
            terminal.typeCharacters(line + "\r");
            EXPECT_TRUE(terminal.waitFor(shows, limit))
                << line << " should show " << shows << "\n"
                << programtest::withoutTerminalControls(terminal.output());
            EXPECT_TRUE(terminal.waitFor("marlevo> ", limit));
        };
        ASSERT_TRUE(terminal.waitFor("marlevo> ", limit)) << terminal.output();

        command("open NewDetailViewController n1003", "(web page: 冬季干线运输提示：北方线路注意低温与限行)");
        command("wait 1", "物流资讯");
        command("tap geng_duo", "!! 更多  [关注版块]");
        command("tap 关注版块", "== NavigationController > LoginViewController ==");
        command("type 手机号码 13700137000", "<手机号码: 13700137000|>");
        command("type 密码 demo1234", "<密码: ••••••••| #1>");
        command("tap 登录", "== SwipeBackNavigationController > NewDetailViewController ==");
        command("tap geng_duo", "!! 更多  [关注版块]");
        command("tap 关注版块", "(( 关注成功 ))");
        ASSERT_FALSE(HasFailure());

        // The server has the article's own section followed.
        command("tap top-back", "> HomeViewController ==");
        command("open NewDetailViewController n1003", "(web page: 冬季干线运输提示：北方线路注意低温与限行)");
        command("wait 1", "物流资讯");
        command("tap geng_duo", "!! 更多  [取消关注]");
        terminal.typeCharacters("quit\r");
        EXPECT_EQ(terminal.waitForExit(limit), 0) << terminal.output();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
}

}  // namespace
}  // namespace marlevo::console
