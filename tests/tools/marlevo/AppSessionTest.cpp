// A person looks at an application against the demo server, as a console script: reads its
// detail and ratings, downloads it, keeps it as a favourite behind the login, shares it to Sina
// Weibo and rates it with a comment.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/tools/marlevo/DemoSession.h"

namespace marlevo::console {
namespace {

TEST(AppSessionTest, ReadDownloadKeepShareAndRateAnApp) {
    DemoSession session;
    const std::string base = session.server().baseUrl();
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "tab 2\n"
        // The first row, not the banner of the same name.
        "expect 0  钢易通\n"
        "row 0\n"
        "expect == SwipeBackNavigationController > AppDetailViewController ==\n"
        "expect 12840 人下载\n"
        "expect 衡川数科\n"
        "scroll down\n"
        "expect [详情 *]  [评价]\n"
        "tap 评价\n"
        "expect 数据准确，比之前用的几个工具都靠谱。\n"
        "expect 472人\n"
        "swipe right\n"
        "expect [详情 *]  [评价]\n"
        "expect [下载]\n"
        "tap 下载\n"
        // The count comes back through the detail asked for again, in the header scrolled away
        // under the pinned page bar since the page switch.
        "scroll up\n"
        "expect 12841 人下载\n"
        "opened\n"
        "tap geng_duo\n"
        "expect !! 更多  [收藏]  [QQ好友]  [微信朋友圈]  [微信好友]  [新浪微博]  [取 消]\n"
        "tap 收藏\n"
        "expect LoginViewController\n"
        "type 手机号码 13700137000\n"
        "type 密码 demo1234\n"
        "tap 登录\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > AppDetailViewController ==\n"
        "expect 12841 人下载\n"
        // The sample account keeps this app among its favourites.
        "tap geng_duo\n"
        "expect [取消收藏]\n"
        "tap 取消收藏\n"
        "expect 取消收藏成功\n"
        "wait 2\n"
        "tap geng_duo\n"
        "expect [收藏]\n"
        "tap 收藏\n"
        "expect 收藏成功\n"
        "wait 2\n"
        "tap geng_duo\n"
        "expect [取消收藏]\n"
        "tap 新浪微博\n"
        "expect 内容分享\n"
        "tap 发布\n"
        "expect 分享成功\n"
        "wait 2\n"
        "tap 评价\n"
        "tap 我来评价\n"
        "expect RatingBar ★★★★★\n"
        "drag RatingBar 30 15 90 15\n"
        "expect RatingBar ★★★☆☆\n"
        "tap RatingBar at 60 15\n"
        "expect RatingBar ★★☆☆☆\n"
        "type * 界面清爽，报价很快\n"
        "tap 提交\n"
        "expect 评论发布成功\n"
        "wait 2\n"
        "expect 界面清爽，报价很快\n"
        "screen\n"
        "quit\n",
        "app.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    const std::string& printed = outcome.out;
    EXPECT_NE(printed.find("system opens: " + base + "packages/p2001.ipa"), std::string::npos) << printed;
    EXPECT_NE(printed.find("opened: " + base + "packages/p2001.ipa"), std::string::npos) << printed;
    // The comment's row: its text and the two stars given.
    std::istringstream lines(printed);
    bool rowShown = false;
    for (std::string line; std::getline(lines, line);) {
        rowShown = rowShown ||
                   (line.starts_with("  0  界面清爽，报价很快") && line.find("★★☆☆☆") != std::string::npos);
    }
    EXPECT_TRUE(rowShown) << printed;
}

TEST(AppSessionTest, OnlyWebAndInstallAddressesAreOpened) {
    DemoSession session;
    const std::string base = session.server().baseUrl();
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "open AppDetailViewController p2002\n"
        "expect 金属行情宝\n"
        "tap 下载\n"
        "open AppDetailViewController p2003\n"
        "expect 田间直供\n"
        "expect 4310 人下载\n"
        "tap 下载\n"
        "expect 4311 人下载\n"
        "opened\n"
        "quit\n",
        "downloads.script");
    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    const std::string& printed = outcome.out;
    EXPECT_NE(printed.find("system refuses: ftp://downloads.marlevo.example/p2002.ipa"), std::string::npos)
        << printed;
    const std::string install =
        "itms-services://?action=download-manifest&url=" + base + "manifests/p2003.plist";
    EXPECT_NE(printed.find("opened: " + install), std::string::npos) << printed;
    EXPECT_EQ(printed.find("opened: ftp"), std::string::npos) << printed;
}

}  // namespace
}  // namespace marlevo::console
