// The Apps tab given 2,000 apps in its list reply and scrolled from top to bottom: the table must
// reuse its application rows (no more cells made than the most rows in view plus 2, else the run
// fails); the time of a reload and of one scroll step are printed.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/CellCensus.h"
#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestQueue.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/App/AppViewController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The path must be the same string in the URL config and in the fixture server's reply table, so
// the tab's list request reaches the canned reply.
constexpr char kBenchAppsPath[] = "mobile/apps";

// Builds the list reply by string concatenation. Entry i gets ID "p" plus i and score i % 11, so
// scores run 0 to 10. Every third entry has an empty description, which mixes short and long rows;
// for example, i = 3 gives ID "p3", score 3 and an empty DESC.
std::string benchAppsReply(int count) {
    std::string out = R"({"STATE": 0, "DATAS": [)";
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(i);
        // A comma goes before every entry except the first, so the array stays valid JSON.
        out += std::string(i ? "," : "") + R"({"ID": "p)" + id + R"(", "APP_NAME": "应用)" + id +
               R"(", "SCORE": ")" + std::to_string(i % 11) +
               R"(", "COMMENT_COUNT": "12", "DOWNLOAD_COUNT": "3400",
               "SIZE": "12.5M", "TRADES": ["钢铁冶金"], "DESC": ")" +
               std::string(
                   i % 3 == 0 ? "" : "面向大宗商品交易的一站式服务平台，挂牌、竞价、交收、结算在线办理。") +
               R"("})";
    }
    return out + "]}";
}

}  // namespace

int main() {
    constexpr int kApps = 2000;
    constexpr double kStep = 30;  // points a scroll step moves

    testsupport::FixtureServer server;
    testsupport::TestEnvironment environment;
    platform::AppEnvironment& app = platform::AppEnvironment::current();
    // The images are copied into a writable folder under home, because the config plist is written
    // there and setResources then points the app at that folder.
    const auto folder = app.home() / "resources";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(app.resources())) {
        if (entry.path().extension() == ".png") {
            std::filesystem::copy_file(entry.path(), folder / entry.path().filename());
        }
    }
    // BASEURL is the fixture server, so every request the tab makes stays local.
    platform::PropertyList::writeFile(
        folder / "URL_Config.plist",
        platform::Value::dictionary(
            {{"BASEURL", server.url()}, {"ADAPTER", "mobile/adapter"}, {"KVR_APP_ADAPTER", kBenchAppsPath}}));
    app.setResources(folder);
    // The reply is keyed by both the path and the adapter code, so only the list request receives
    // the 2,000 entries.
    server.reply(kBenchAppsPath, "KVR3105",
                 testsupport::FixtureReply(200, "text/html", benchAppsReply(kApps)));
    marlevo::ManagerGlobeUntil::sharedManager().setSignature("bench");
    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    marlevo::ManagerHttpBase::sharedManager().managerReachability();
    // Running the loop until idle lets the signature and the simulated Wi-Fi status settle before
    // the tab is created.
    environment.loop().runUntilIdle();

    auto window = platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto tab = platform::ViewController::make<marlevo::AppViewController>();
    auto navigation = platform::ViewController::make<platform::SwipeBackNavigationController>();
    navigation->setViewControllers({tab}, false);
    window->setRootViewController(navigation);
    auto& queue = marlevo::ManagerHttpBase::sharedManager().client().operationQueue();
    // Waiting stops when the request queue is empty and the list has data. Checking only one of
    // the two could stop before the reply reaches the table.
    environment.loop().runUntil(
        [&] {
            return queue.queuedCount() == 0 && queue.runningCount() == 0 && !tab->appDataListArr().empty();
        },
        30);
    platform::TableView& table = *tab->tableView();
    // If the table does not have exactly kApps rows, the reply was not parsed into the list, so
    // the timings would mean nothing.
    if (table.numberOfRowsInSection(0) != kApps) {
        std::printf("FAILED: the list reply did not fill the table (%d rows)\n",
                    table.numberOfRowsInSection(0));
        return 1;
    }

    // The layout pass is timed together with the reload, so the cost of building the visible cells
    // is counted.
    const auto reloadStarted = std::chrono::steady_clock::now();
    table.reloadData();
    window->layoutIfNeeded();
    const double reload =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - reloadStarted).count();

    // The largest offset is the content height minus the table height. For example, 10,000 points
    // of content in a 568-point table gives 9,432, and offsets 0, 30, …, 9,420 make 315 steps.
    const double end = table.contentSize().height - table.bounds().height();
    CellCensus census;
    int steps = 0;
    const auto started = std::chrono::steady_clock::now();
    for (double y = 0; y <= end; y += kStep) {
        table.setContentOffset(platform::Point(0, y));
        // Each look lays the window out and records which cells are on screen.
        census.look(*window, table);
        ++steps;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    std::printf("apps tab: %d apps, %d scroll steps of %.0f points\n", kApps, steps, kStep);
    std::printf("reload with %d rows: %.2f ms\n", kApps, reload * 1e3);
    std::printf("time per scroll step: %.1f us\n", seconds / steps * 1e6);
    std::printf("cells made: %zu (most rows in view: %zu)\n", census.cellsMade(), census.mostVisible());
    // Reuse is judged after the whole scroll, since every row has passed through view by then.
    if (!census.reusesCells()) {
        std::printf("FAILED: more cells than the rows in view plus 2\n");
        return 1;
    }
    return 0;
}
