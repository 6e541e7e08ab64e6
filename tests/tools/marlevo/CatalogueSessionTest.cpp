// A person browses and searches the app catalogue against the demo server, as a console script:
// the Apps tab and its refresh, the lists paged to their end, a trade chosen on "分类", an app
// opened, then a search, its history narrowed, a history row deleted and the rest cleared.

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/marlevo/DemoSession.h"

namespace marlevo::console {
namespace {

TEST(CatalogueSessionTest, BrowsePageChooseATradeOpenAnAppSearchAndClearTheHistory) {
    DemoSession session;
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "tab 2\n"
        "expect 钢易通\n"
        "expect [image zuixin.png #2]\n"
        "scroll up\n"
        "wait 1\n"
        "expect 钢易通\n"
        "tap zuixin\n"
        "wait 1\n"
        "expect 最新应用\n"
        "expect 更新:2026-12-11\n"
        "tap 推荐\n"
        "wait 1\n"
        "expect 推荐应用\n"
        "expect 钢易通\n"
        // Forty-five recommended apps: two pages of twenty, then a short one of five.
        "scroll end\n"
        "scroll down\n"
        "expect (20 more rows below)\n"
        "scroll end\n"
        "expect 39  智慧称重\n"
        "scroll down\n"
        "expect (5 more rows below)\n"
        "scroll end\n"
        "expect 44  托盘共享\n"
        "scroll down\n"
        "wait 1\n"
        "scroll end\n"
        "expect 44  托盘共享\n"
        "tap 分类\n"
        "wait 1\n"
        "expect 分类应用\n"
        "expect 上海(9)\n"
        "tap 按行业\n"
        "wait 1\n"
        "expect 钢铁冶金(24)\n"
        "tap 钢铁冶金\n"
        "wait 1\n"
        "expect == SwipeBackNavigationController > AppSearchResultViewController ==\n"
        "expect 合同管家\n"
        "row 1 下载\n"
        "wait 1\n"
        "expect 详情\n"
        "swipe back\n"
        "wait 1\n"
        "back\n"
        "back\n"
        "expect [搜索应用]\n"
        "tap 搜索应用\n"
        "expect 按行业搜索\n"
        "tap 搜索应用\n"
        "expect 没有历史记录\n"
        "type 搜索应用 智慧x\n"
        "erase\n"
        "return\n"
        "expect 智慧钢仓\n"
        "tap 智慧\n"
        "erase 2\n"
        "type 搜索应用 钢\n"
        "return\n"
        "expect 钢易通\n"
        "tap 钢\n"
        "erase\n"
        "expect 0  钢  [image del]\n"
        "expect 1  智慧  [image del]\n"
        "type 搜索应用 智\n"
        "expect 0  智慧  [image del]\n"
        "erase\n"
        "row 1 del\n"
        "expect 0  钢  [image del]\n"
        "tap 清除历史记录\n"
        "expect 没有历史记录\n"
        "quit\n",
        "catalogue.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
    // The last pull-up found nothing more to ask for: the list ends at row 44.
    EXPECT_EQ(outcome.out.find("45  "), std::string::npos) << outcome.out;
}

// The search screen draws a bar of its own (the navigation bar hidden) with a back arrow: back
// takes it, whether or not the field is being edited.
TEST(CatalogueSessionTest, BackLeavesTheSearchScreenByItsOwnBackArrow) {
    DemoSession session;
    const DemoSession::Outcome outcome = session.run(
        "expect 首页\n"
        "tab 2\n"
        "expect [搜索应用]\n"
        "tap 搜索应用\n"
        "expect == SwipeBackNavigationController > AppSearchViewController ==\n"
        "expect [image top-back]\n"
        "back\n"
        "expect == SwipeBackNavigationController > AppViewController ==\n"
        "tap 搜索应用\n"
        "tap 搜索应用\n"
        "expect 没有历史记录\n"
        "back\n"
        "expect == SwipeBackNavigationController > AppViewController ==\n"
        "expect [搜索应用]\n"
        "quit\n",
        "search-back.script");

    ASSERT_EQ(outcome.code, 0) << outcome.err << outcome.out;
}

}  // namespace
}  // namespace marlevo::console
