// The feedback chat with 2,000 messages reloaded and scrolled to its last row, then back to the top
// in steps: the table must reuse its bubbles (no more cells made than the most rows in view plus
// 2, else the run fails), and the time of the reload with its scroll to the end is printed.

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/CellCensus.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ChatView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/UI/User/UserFeedBackViewController.h"
#include "tests/support/TestEnvironment.h"

int main() {
    constexpr int kMessages = 2000;
    constexpr double kStep = 40;  // points a scroll step moves

    testsupport::TestEnvironment environment;
    auto window = platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto chat = platform::ViewController::make<marlevo::UserFeedBackViewController>();
    // The screen's view alone, without its appearance (which would ask the server).
    window->addSubview(chat->view());
    environment.loop().runUntilIdle();

    marlevo::UserFeedBackViewController::Rows rows;
    for (int i = 0; i < kMessages; ++i) {
        auto row = std::make_shared<marlevo::UserFeedBackViewController::Row>();
        row->text = i % 3 == 0 ? "第" + std::to_string(i) + "条：请问收藏的应用在哪里可以找到？"
                               : "您好，收藏的文章和应用都在“我的收藏”里，分为资讯和应用两栏，点开即可查看。";
        row->type = i % 2 == 0 ? "0" : "1";
        row->time = "2026/12/15 09:00:00";
        rows.push_back(std::move(row));
    }
    chat->setMessageArray(std::move(rows));

    platform::TableView& table = *chat->chatView()->tableView();
    CellCensus census;

    const auto started = std::chrono::steady_clock::now();
    chat->reloadData();
    chat->scrollToBottomAnimated(false);
    window->layoutIfNeeded();
    const double reload = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    census.look(*window, table);
    const bool atEnd = !table.indexPathsForVisibleRows().empty() &&
                       table.indexPathsForVisibleRows().back().row == kMessages - 1;
    int steps = 0;
    for (double y = table.contentOffset().y; y > 0; y -= kStep) {
        table.setContentOffset(platform::Point(0, y));
        census.look(*window, table);
        ++steps;
    }

    std::printf("chat: %d messages, reload and scroll to the end: %.2f ms\n", kMessages, reload * 1e3);
    std::printf("cells made: %zu (most rows in view: %zu), %d scroll steps back to the top\n",
                census.cellsMade(), census.mostVisible(), steps);
    if (!atEnd) {
        std::printf("FAILED: the last message is not in view after the scroll to the end\n");
        return 1;
    }
    if (!census.reusesCells()) {
        std::printf("FAILED: more cells than the rows in view plus 2\n");
        return 1;
    }
    return 0;
}
