// A person uses the Mine tab against the demo server, as a console script: checks for an update,
// logs in with the sample account, edits the personal information (nick name, sex, a residence
// turned on the picker's wheels) and saves it, sees the new name on the Mine tab, shares the
// client with and without the Sina Weibo app, opens About's addresses and logs out back to Home.

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/marlevo/DemoSession.h"

namespace marlevo::console {
namespace {

TEST(MineTabSessionTest, EditTheProfileShareTheClientReadAboutAndLogOut) {
    DemoSession session;
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "tab 3\n"
        "expect [注册]  [登录]\n"
        "row 2 0\n"
        "expect !! 已是最新版本！  [确定]\n"
        "alert 确定\n"
        "tap 登录\n"
        "type 手机号码 13700137000\n"
        "type 密码 demo1234\n"
        "tap 登录\n"
        "expect == SwipeBackNavigationController > AdministrateViewController ==\n"
        "expect 13700137000\n"
        "row 0 0\n"
        "expect 变更手机号码\n"
        "row 0 0\n"
        "expect 1.0        完成\n"
        "wait 1\n"
        "row 0 0\n"
        "type \"\" 马小跳\n"
        "tap 提交\n"
        "expect 0.0  昵称  马小跳\n"
        "row 0 1\n"
        "expect !! 选择性别  [男]  [女]\n"
        "alert 女\n"
        "expect 0.1  性别  女\n"
        "row 0 2\n"
        "expect (wheel 0: [北京] | 上海 | 广东 | 浙江 | 四川 | 山东)\n"
        "wheel 0 浙江\n"
        "expect (wheel 1: [杭州] | 宁波 | 温州)\n"
        "wheel 1 宁波\n"
        "wheel 2 2\n"
        "expect 0.2  常住地  浙江 宁波 鄞州区\n"
        // A tap while the picker shows only closes it; the next one saves.
        "row 1 0\n"
        "row 1 0\n"
        "expect 修改成功\n"
        "wait 2\n"
        "back\n"
        "row 0 0\n"
        "expect 0.2  常住地  浙江 宁波 鄞州区\n"
        "expect 0.1  性别  女\n"
        "wait 1\n"
        "back\n"
        "back\n"
        "expect 马小跳\n"
        "weibo off\n"
        "row 1 2\n"
        "expect !! 更多  [QQ好友]  [微信朋友圈]  [微信好友]  [新浪微博]  [取 消]\n"
        "tap 新浪微博\n"
        "expect == NavigationController > ShareEditViewController ==\n"
        "expect download.jsp>\n"
        "share success\n"
        "expect 分享成功\n"
        "expect [首页]  [资讯 #1]  [应用 #2]  [我的 #3 *]\n"
        "wait 2\n"
        "weibo on\n"
        "row 1 2\n"
        "tap 微信好友\n"
        "expect (( share to 微信好友 waits: share success|failure|cancel ))\n"
        "share failure\n"
        "expect 分享失败\n"
        "wait 2\n"
        "row 1 1\n"
        "expect 关于Marlevo\n"
        "row 0 0\n"
        "row 0 2\n"
        "row 0 3\n"
        "expect !! 4008009000  [取消]  [确定]\n"
        "alert 确定\n"
        "opened\n"
        "back\n"
        "row 0 0\n"
        "row 1 0\n"
        "expect !! 提示: 确定要退出登录吗？  [取消]  [确定]\n"
        "alert 确定\n"
        "expect [注册]  [登录]\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > HomeViewController ==\n"
        "quit\n",
        "mine.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    const std::string& printed = outcome.out;
    EXPECT_NE(printed.find("opened: http://www.marlevo.example\n"
                           "opened: mailto://business@marlevo.example\n"
                           "opened: tel://4008009000\n"),
              std::string::npos)
        << printed;
    // The Mine tab shows the saved nick name over the phone number.
    EXPECT_NE(printed.find("我的\n马小跳\n13700137000\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace marlevo::console
