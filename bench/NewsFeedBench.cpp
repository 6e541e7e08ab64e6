// The News feed with 2,000 rows scrolled from top to bottom: the table must reuse its article rows
// (no more cells made than the most rows in view plus 2, else the run fails), and the time of one
// scroll step is printed.

#include <chrono>
#include <cstdio>
#include <memory>

#include "bench/CellCensus.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/News/NewsViewController.h"
#include "tests/support/TestEnvironment.h"

// Fills the shared news home list with 2,000 articles, opens the news screen as the only screen of
// a swipe-back navigation stack in a 320 by 568 window, and runs the loop until idle. It then
// scrolls the news table 30 points at a time from the top to its last full offset, letting
// CellCensus look at the window after each step. It prints the wall time per step and the cells
// made. It returns 1 when the table does not report all 2,000 rows or the census finds cells not
// reused.
int main() {
    constexpr int kRows = 2000;
    constexpr double kStep = 30;  // points a scroll step moves

    testsupport::TestEnvironment environment;
    // Rows go into this shared list before the screen is made, and the end check compares the
    // table's row count with kRows.
    auto& rows = marlevo::ManagerGlobeUntil::sharedManager().newsHomeListArr();
    for (int i = 0; i < kRows; ++i) {
        auto article = std::make_shared<marlevo::HomeListDATAS>();
        article->setIDProperty("a" + std::to_string(i));
        article->setTITLE("第" + std::to_string(i) + "条资讯的标题，用来填满两行文字的宽度");
        article->setTIME("12-14 10:00");
        article->setOWNER("资讯中心");
        article->setCREATETIME("2026-12-14 10:00:00");
        rows.push_back(article);
    }

    auto window = platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto news = platform::ViewController::make<marlevo::NewsViewController>();
    auto navigation = platform::ViewController::make<platform::SwipeBackNavigationController>();
    navigation->setViewControllers({news}, false);
    window->setRootViewController(navigation);
    // Runs the queued work so the table is laid out before its content size is read below.
    environment.loop().runUntilIdle();

    platform::TableView& table = *news->newsTableView();
    // The last offset that keeps the view full: a table 60,000 points high with a 500-point view
    // gives 59,500, so the loop visits 0, 30, … 59,490, which is 1,984 steps.
    const double end = table.contentSize().height - table.bounds().height();
    CellCensus census;
    int steps = 0;
    const auto started = std::chrono::steady_clock::now();
    for (double y = 0; y <= end; y += kStep) {
        table.setContentOffset(platform::Point(0, y));
        census.look(*window, table);
        ++steps;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("news feed: %d rows, %d scroll steps of %.0f points\n", kRows, steps, kStep);
    std::printf("time per scroll step: %.1f us\n", seconds / steps * 1e6);
    std::printf("cells made: %zu (most rows in view: %zu)\n", census.cellsMade(), census.mostVisible());
    // A table without all 2,000 rows fails the run too, though the message names only the cells.
    if (static_cast<int>(table.numberOfRowsInSection(0)) != kRows || !census.reusesCells()) {
        std::printf("FAILED: more cells than the rows in view plus 2\n");
        return 1;
    }
    return 0;
}
