// Every list screen given a reply of 1,000, 10,000 and 100,000 rows from the fixture server (the
// messages list: that many stored messages): the main loop's CPU time from the request to the rows
// on screen, rows per second of it, the resident memory the rows added (bytes per row), the
// longest single loop turn (its CPU time; target < 16 ms) and the cells the list made. A list that
// makes more cells than the rows in view plus 2 fails the run, and so does one whose rows do not
// all arrive. A reply keeps the rows its request asked for: the lists that ask for a page of 20
// hold 20 of the rows sent, the favourites (no page) 10,000 at most; rows/s and bytes/row are of
// the rows sent.
//
//   build/bench/list_reply_bench [MAX_ROWS [LIST]]   (100000 rows by default; LIST: only the lists
//                                                    whose name holds that text)

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/Reachability.h"
#include "platform/net/RequestQueue.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/NewsCategoryDATAS.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppViewController.h"
#include "src/UI/News/NewsListViewController.h"
#include "src/UI/User/UserCollectViewController.h"
#include "src/UI/User/UserMessageViewController.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

constexpr char kGeneral[] = "svc/general";
constexpr char kApps[] = "svc/apps";
constexpr double kReplyLimit = 600;  // seconds of real time a list may take before the run fails

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

std::string rowsReply(int count, const std::function<std::string(int)>& row) {
    std::string out = R"({"STATE": 0, "DATAS": [)";
    for (int i = 0; i < count; ++i) {
        out += (i ? "," : "") + row(i);
    }
    return out + "]}";
}

std::string commentRow(int i) {
    const std::string n = std::to_string(i);
    return R"({"CONTENT": "第)" + n + R"(条评价：界面清爽，报价很快", "USER_NAME": "用户)" + n +
           R"(", "CREATE_TIME": "2026-12-05 20:30:00", "SCORE": ")" + std::to_string(i % 11) + R"("})";
}

std::string articleRow(int i) {
    const std::string n = std::to_string(i);
    return R"({"ID": "n)" + n + R"(", "TITLE": "第)" + n +
           R"(条资讯的标题", "OWNER": "资讯中心", "TIME": "12-14",)"
           R"( "CREATE_TIME": "2026-12-14 10:00:00"})";
}

std::string appRow(int i) {
    const std::string n = std::to_string(i);
    return R"({"ID": "p)" + n + R"(", "APP_NAME": "应用)" + n + R"(", "SCORE": ")" + std::to_string(i % 11) +
           R"(", "COMMENT_COUNT": "12", "DOWNLOAD_COUNT": "3400", "SIZE": "12.5M", "TRADES": ["钢铁冶金"],)"
           R"( "DESC": "面向大宗商品交易的一站式服务平台"})";
}

// The cells a list showed while it was scrolled: every cell object seen, and the most cells at once
// that lay inside the window (a list as high as its rows holds cells only there when it reuses
// them).
class WindowCellCensus {
public:
    void look(platform::Window& window, platform::TableView& table) {
        window.layoutIfNeeded();
        std::size_t inView = 0;
        for (const auto& cell : table.visibleCells()) {
            cells_.insert(cell.get());
            inView += cell->frameInWindow().intersects(window.bounds()) ? 1 : 0;
        }
        mostInView_ = std::max(mostInView_, inView);
    }
    std::size_t cellsMade() const { return cells_.size(); }
    std::size_t mostInView() const { return mostInView_; }

private:
    std::set<const platform::TableViewCell*> cells_;
    std::size_t mostInView_ = 0;
};

// The loop's CPU time per turn, from start() on.
class TurnWatch {
public:
    explicit TurnWatch(platform::RunLoop& loop) : loop_(loop) {}
    ~TurnWatch() { stop(); }
    void start() {
        started_ = last_ = threadCpuSeconds();
        observer_ = loop_.addTurnEndObserver([this] {
            const double now = threadCpuSeconds();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void stop() {
        if (observer_ != 0) {
            loop_.removeTurnEndObserver(observer_);
            observer_ = 0;
            total_ = threadCpuSeconds() - started_;
        }
    }
    double longest() const { return longest_; }
    double total() const { return total_; }

private:
    platform::RunLoop& loop_;
    platform::RunLoop::TurnEndObserverId observer_ = 0;
    double started_ = 0;
    double last_ = 0;
    double longest_ = 0;
    double total_ = 0;
};

struct Outcome {
    bool complete = false;
    double cpu = 0;
    double longestTurn = 0;
    double bytes = 0;
    std::size_t cells = 0;
    std::size_t inView = 0;
};

// One client with its own app home against the server, a window and a tab's navigation stack.
class BenchClient {
public:
    explicit BenchClient(testsupport::FixtureServer& server) {
        platform::AppEnvironment& app = platform::AppEnvironment::current();
        const fs::path folder = app.home() / "resources";
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(app.resources())) {
            if (entry.path().filename() != "URL_Config.plist") {
                fs::create_symlink(entry.path(), folder / entry.path().filename());
            }
        }
        platform::PropertyList::writeFile(folder / "URL_Config.plist",
                                          Value::dictionary({{"BASEURL", server.url()},
                                                             {"ADAPTER", kGeneral},
                                                             {"COMMON_ADAPTER", "svc/device"},
                                                             {"KVR_COMMON_ADAPTER", "svc/account"},
                                                             {"KVR_APP_ADAPTER", kApps}}));
        app.setResources(folder);
        platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::ReachableViaWiFi);
        marlevo::ManagerHttpBase::sharedManager().managerReachability();
        marlevo::ManagerGlobeUntil::sharedManager().setSignature("bench");
        environment_.loop().runUntilIdle();
        window_ = platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
        navigation_ = platform::NavigationController::withRoot<platform::SwipeBackNavigationController>(
            platform::ViewController::make<platform::ViewController>());
        window_->setRootViewController(navigation_);
        window_->makeKeyAndVisible();
        environment_.loop().runUntilIdle();
    }

    testsupport::TestEnvironment& environment() { return environment_; }
    platform::RunLoop& loop() { return environment_.loop(); }
    platform::Window& window() { return *window_; }
    platform::SwipeBackNavigationController& navigation() { return *navigation_; }

    bool idle() {
        auto& queue = marlevo::ManagerHttpBase::sharedManager().client().operationQueue();
        return queue.queuedCount() == 0 && queue.runningCount() == 0;
    }

    // Runs `begin` (which asks for the rows) and the loop until `done`, then the refits that follow
    // a reply (0.5 s of the manual clock), measuring the loop all along; then counts the table's
    // cells while it is scrolled from top to bottom.
    Outcome measure(const std::function<void()>& begin, const std::function<bool()>& done,
                    const std::function<platform::TableView*()>& table,
                    const std::function<platform::ScrollView*()>& scroller = nullptr) {
        Outcome outcome;
        const double before = residentBytes();
        TurnWatch watch(loop());
        watch.start();
        begin();
        outcome.complete = loop().runUntil([&] { return done() && idle(); }, kReplyLimit);
        environment_.advance(0.5);
        window_->layoutIfNeeded();
        watch.stop();
        outcome.cpu = watch.total();
        outcome.longestTurn = watch.longest();
        outcome.bytes = residentBytes() - before;
        if (platform::TableView* shown = table()) {
            // The list scrolls itself, or (a page as high as its rows) the view it lies in does.
            platform::ScrollView& moved = scroller ? *scroller() : *shown;
            WindowCellCensus census;
            census.look(*window_, *shown);
            // A screen of rows at a time, up to 200 screens: enough to see whether cells are reused.
            const double step = std::min(moved.bounds().height(), window_->bounds().height());
            for (int page = 0; page < 200 && step > 0; ++page) {
                const double y = moved.contentOffset().y + step;
                if (y > moved.contentSize().height - moved.bounds().height()) {
                    break;
                }
                moved.setContentOffset(platform::Point(0, y));
                census.look(*window_, *shown);
            }
            outcome.cells = census.cellsMade();
            outcome.inView = census.mostInView();
        }
        return outcome;
    }

private:
    testsupport::TestEnvironment environment_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
};

Outcome comments(testsupport::FixtureServer& server, int rows, int kept) {
    server.reply(kApps, "KVR3102", testsupport::FixtureReply(200, "text/html", R"({"STATE":0,"ID":"p1"})"));
    server.reply(kApps, "KVR3106", testsupport::FixtureReply(200, "text/html", R"({"STATE":0})"));
    server.reply(kApps, "KVR3103", testsupport::FixtureReply(200, "text/html", R"({"STATE":0,"DATAS":[]})"));
    BenchClient client(server);
    auto screen = platform::ViewController::make<marlevo::AppDetailViewController>();
    screen->setAppListData(
        marlevo::AppListDATAS::modelObjectWithDictionary(Value::dictionary({{"ID", "p1"}})));
    client.navigation().pushViewController(screen, false);
    client.loop().runUntil([&] { return client.idle(); }, kReplyLimit);
    client.environment().advance(0.5);
    screen->appraiseBtnAction();
    client.environment().advance(1);
    server.reply(kApps, "KVR3103", testsupport::FixtureReply(200, "text/html", rowsReply(rows, commentRow)));
    return client.measure([&] { screen->requestAppCommentList(); },
                          [&] { return static_cast<int>(screen->commentListData().size()) == kept; },
                          [&] { return screen->appraiseTableView().get(); },
                          [&] { return screen->rootTableView().get(); });
}

Outcome news(testsupport::FixtureServer& server, int rows, int kept) {
    server.reply(kGeneral, "KVR4105",
                 testsupport::FixtureReply(200, "text/html", rowsReply(rows, articleRow)));
    BenchClient client(server);
    std::vector<std::shared_ptr<marlevo::Record>> categories;
    for (const char* name : {"要闻", "行业", "政策"}) {
        auto category = std::make_shared<marlevo::NewsCategoryDATAS>();
        category->setNAME(name);
        categories.push_back(category);
    }
    auto screen = platform::ViewController::make<marlevo::NewsListViewController>();
    screen->setCurrentIndex(0);
    screen->setDatasArray(categories);
    return client.measure(
        [&] { client.navigation().pushViewController(screen, false); },
        [&] {
            const auto* list = screen->newsListArray();
            return list != nullptr && static_cast<int>(list->size()) == kept;
        },
        [&] { return screen->tableArray().empty() ? nullptr : screen->tableArray().front().get(); });
}

Outcome apps(testsupport::FixtureServer& server, int rows, int kept) {
    server.reply(kApps, "KVR3105", testsupport::FixtureReply(200, "text/html", rowsReply(rows, appRow)));
    BenchClient client(server);
    auto screen = platform::ViewController::make<marlevo::AppViewController>();
    return client.measure([&] { client.navigation().pushViewController(screen, false); },
                          [&] { return static_cast<int>(screen->appDataListArr().size()) == kept; },
                          [&] { return screen->tableView().get(); });
}

Outcome favourites(testsupport::FixtureServer& server, int rows, int kept) {
    server.reply(kGeneral, "KVR4116",
                 testsupport::FixtureReply(200, "text/html", rowsReply(rows, articleRow)));
    server.reply(kApps, "KVR3111", testsupport::FixtureReply(200, "text/html", R"({"STATE":0,"DATAS":[]})"));
    BenchClient client(server);
    auto screen = platform::ViewController::make<marlevo::UserCollectViewController>();
    return client.measure(
        [&] { client.navigation().pushViewController(screen, false); },
        [&] { return static_cast<int>(screen->articles().size()) == kept; },
        [&] { return screen->tableArray().empty() ? nullptr : screen->tableArray().front().get(); });
}

Outcome messages(testsupport::FixtureServer& server, int rows, int kept) {
    BenchClient client(server);
    auto& stored = marlevo::ManagerGlobeUntil::sharedManager().notifactionMsgListArr();
    for (int i = 0; i < rows; ++i) {
        stored.push_back(std::make_shared<Value>(Value::dictionary(
            {{"aps",
              Value::dictionary({{"alert", "第" + std::to_string(i) + "条消息：新品发布会本周五举行"}})},
             {"xg", Value::dictionary({{"bid", std::to_string(1000 + i)}})},
             {"MSG_ISREAD_KEY", "N"}})));
    }
    auto screen = platform::ViewController::make<marlevo::UserMessageViewController>();
    return client.measure(
        [&] { client.navigation().pushViewController(screen, false); },
        [&] { return static_cast<int>(screen->messages().size()) == kept; },
        [&] { return screen->tableArray().empty() ? nullptr : screen->tableArray().front().get(); });
}

}  // namespace

int main(int argc, char** argv) {
    const int maxRows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string only = argc > 2 ? argv[2] : "";
    testsupport::FixtureServer server;
    struct Screen {
        const char* name;
        Outcome (*run)(testsupport::FixtureServer&, int, int);
        int page;  // the most rows a reply to the list is kept with
    };
    const Screen screens[] = {{"comments (app screen)", comments, 20},
                              {"news list", news, 20},
                              {"apps list", apps, 20},
                              {"favourites", favourites, 10000},
                              {"messages", messages, std::numeric_limits<int>::max()}};
    bool failed = false;
    std::printf("%-22s %8s %8s %12s %14s %10s %16s %s\n", "list", "rows", "kept", "loop CPU ms", "rows/s",
                "bytes/row", "longest turn ms", "cells (rows in view)");
    for (const Screen& screen : screens) {
        if (std::string(screen.name).find(only) == std::string::npos) {
            continue;
        }
        for (int rows = 1000; rows <= maxRows; rows *= 10) {
            const int kept = std::min(rows, screen.page);
            const Outcome outcome = screen.run(server, rows, kept);
            std::printf("%-22s %8d %8d %12.1f %14.0f %10.0f %16.1f %zu (%zu)%s\n", screen.name, rows, kept,
                        outcome.cpu * 1e3, outcome.cpu > 0 ? rows / outcome.cpu : 0.0, outcome.bytes / rows,
                        outcome.longestTurn * 1e3, outcome.cells, outcome.inView,
                        outcome.complete ? "" : "  ROWS MISSING");
            std::fflush(stdout);
            failed = failed || !outcome.complete || outcome.cells > outcome.inView + 2;
        }
    }
    if (failed) {
        std::printf("FAILED: rows missing, or more cells than the rows in view plus 2\n");
    }
    return failed ? 1 : 0;
}
