// A person uses the Mine tab's favourites, messages and feedback chat against the demo server, as
// console scripts: logs in with the sample account and opens a favourite article and app; reads
// two pushed messages, one of them later from the list; asks 小马 a question, once with the network
// away; picks a photo and saves it from its long-press menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TestImages.h"
#include "tests/tools/marlevo/DemoSession.h"

namespace marlevo::console {
namespace {

TEST(MineSessionTest, ReadPushedMessagesAndChatWithTheAssistant) {
    DemoSession session;
    const auto photo = session.environment().home() / "photo.png";
    const auto png = testsupport::makePngBytes(120, 90);
    std::ofstream(photo, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "push {\"aps\": {\"alert\": \"周末系统维护通知\"}, \"xg\": {\"bid\": \"9001\"}}\n"
        "alert 取消\n"
        "push {\"aps\": {\"alert\": \"新版本已发布\"}, \"xg\": {\"bid\": \"9002\"}}\n"
        "alert 查看\n"
        "expect 消息详情\n"
        "back\n"
        "open UserMessageViewController\n"
        "expect 我的消息\n"
        "expect 0  周末系统维护通知\n"
        "row 0\n"
        "expect 消息详情\n"
        "back\n"
        // Still listed under "未读" until the list is rebuilt.
        "expect 0  周末系统维护通知\n"
        "swipe left\n"
        "expect [已读 #1 *]\n"
        "expect 0  周末系统维护通知\n"
        "expect 1  新版本已发布\n"
        "back\n"
        "open UserFeedBackViewController\n"
        "expect 您好，我是小马\n"
        "type 我要说两句 忘记密码怎么办\n"
        "tap 发送\n"
        "expect 通过短信验证码重新设置\n"
        // Without a network the fetch that follows the picker sends nothing, so the photo stays.
        "network off\n"
        "tap chat_camera\n"
        "expect 照片\n"
        "pick " +
            photo.string() +
            "\n"
            "expect [photo 120×90]\n"
            "hold row 3\n"
            "tap Save\n"
            "expect !! Save Success: Image has Saved !  [OK]\n"
            "alert OK\n"
            "network on\n"
            "quit\n",
        "mine.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    const auto album = session.environment().home() / "Photos";
    ASSERT_TRUE(std::filesystem::is_directory(album)) << outcome.out;
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(album), std::filesystem::directory_iterator()), 1);
}

// A message written with the network away does not go out: 请求失败 shows, the message leaves
// the conversation and its words wait in the field, to be sent once the network is back.
TEST(MineSessionTest, AFeedbackMessageThatCannotGoOutKeepsItsWordsInTheField) {
    DemoSession session;
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "open UserFeedBackViewController\n"
        "expect 您好，我是小马\n"
        "network off\n"
        "type 我要说两句 忘记密码怎么办\n"
        "tap 发送\n"
        "expect (( 请求失败 ))\n"
        "expect <我要说两句: 忘记密码怎么办|>\n"
        "expect [发送]\n"
        "wait 2\n"
        "network on\n"
        "tap 发送\n"
        "expect 通过短信验证码重新设置\n"
        "expect <我要说两句: |>\n"
        "quit\n",
        "feedback.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    // The screen printed after the send that failed shows no message of the user.
    const std::size_t failedSend = outcome.out.find("> tap 发送");
    ASSERT_NE(failedSend, std::string::npos) << outcome.out;
    const std::string afterFailure =
        outcome.out.substr(failedSend, outcome.out.find("> expect", failedSend) - failedSend);
    EXPECT_EQ(afterFailure.find("  out  "), std::string::npos) << outcome.out;
}

TEST(MineSessionTest, OpenFavouriteArticlesAndApps) {
    DemoSession session;
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "open LoginViewController\n"
        "type 手机号码 13700137000\n"
        "type 密码 demo1234\n"
        "tap 登录\n"
        // Logged in, the login screen goes and the tab's first screen shows again.
        "expect == SwipeBackNavigationController > HomeViewController ==\n"
        "open UserCollectViewController\n"
        "expect 我的收藏\n"
        "expect 新手入门：三分钟读懂挂牌交易流程\n"
        "expect 仓单质押融资服务上线，最快当日放款\n"
        "tap 新手入门：三分钟读懂挂牌交易流程\n"
        "expect (web page: 新手入门：三分钟读懂挂牌交易流程)\n"
        "back\n"
        "expect == SwipeBackNavigationController > UserCollectViewController ==\n"
        "tap 应用\n"
        "expect 钢易通\n"
        "expect 田间直供\n"
        "tap 田间直供\n"
        "expect == SwipeBackNavigationController > AppDetailViewController ==\n"
        "quit\n",
        "favourites.script");
    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
}

}  // namespace
}  // namespace marlevo::console
