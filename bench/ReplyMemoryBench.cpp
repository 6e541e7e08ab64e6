// Peak memory against reply size: every list operation answered
// {"STATE":0,"TOTAL_COUNT":1,"DATAS":[{},{},...]} with 100,000, 1,000,000, 3,000,000 and 11,000,000
// items (0.3 MB to 33 MB, all inside the reply cap). Each size runs in a process of its own, under
// an address space limit, in stages that show where the memory goes:
//
//   document  the reply parsed (JsonDocument), nothing made of it
//   value     the reply made a Value tree (Json::parse), as a reply read without a record is
//   records   the reply made the app list record (AppListModel) as a screen asks for it
//   tabs      the Home, News and Apps tabs opened in turn, every request answered with the reply:
//             the whole client's peak
//
// A line gives the process's peak resident memory (VmHWM), what the stage added to it, and the
// seconds it took; a stage that ran out of memory or died says so. The goal: the tabs' peak stays
// within 300 MB for the 3 MB reply (1,000,000 items).
//
//   build/bench/reply_memory_bench [MAX_ITEMS [STAGE]]   (11,000,000 items by default)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpRequestManager.h"
#include "platform/net/Reachability.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/Window.h"
#include "src/App/TabScreens.h"
#include "src/Core/Model/AppListModel.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "tests/support/ConfiguredResources.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"

namespace {

using platform::Value;

constexpr rlim_t kAddressSpaceLimit = rlim_t{3} << 30;  // 3 GiB a stage
constexpr double kTabLimit = 600;                       // seconds a tab may take to settle
constexpr double kMiB = 1024.0 * 1024.0;

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
double statusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atof(line.c_str() + field.size() + 1) * 1024.0;
        }
    }
    return 0;
}

std::string listReply(long items) {
    std::string out = R"({"STATE":0,"TOTAL_COUNT":1,"DATAS":[)";
    out.reserve(out.size() + static_cast<std::size_t>(items) * 3 + 2);
    for (long i = 0; i < items; ++i) {
        out += i ? ",{}" : "{}";
    }
    return out + "]}";
}

// The Home, News and Apps tabs of one client, each opened on a navigation stack over the last and
// left to settle, every request answered with the reply.
bool openTabs(const std::string& reply) {
    testsupport::FixtureServer server;
    server.setDefaultReply(testsupport::FixtureReply(200, "text/html", reply));
    testsupport::TestEnvironment environment;
    if (!testsupport::useResourcesWithConfig(Value::dictionary({{"BASEURL", server.url()},
                                                                {"ADAPTER", "svc/general"},
                                                                {"COMMON_ADAPTER", "svc/device"},
                                                                {"KVR_COMMON_ADAPTER", "svc/account"},
                                                                {"KVR_APP_ADAPTER", "svc/apps"}}))) {
        return false;
    }
    platform::Reachability::shared().simulateStatus(platform::ReachabilityStatus::ReachableViaWiFi);
    marlevo::ManagerHttpBase::sharedManager().managerReachability();
    marlevo::ManagerGlobeUntil::sharedManager().setSignature("bench");
    environment.loop().runUntilIdle();
    auto window = platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
    auto navigation = platform::NavigationController::withRoot<platform::SwipeBackNavigationController>(
        platform::ViewController::make<platform::ViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    environment.loop().runUntilIdle();
    // Every request answered and handed to its screen, judged replies included.
    const auto idle = [] { return platform::HttpOperation::unfinishedCount() == 0; };
    const auto tabs = marlevo::TabScreens::make();
    for (std::size_t tab = 0; tab < 3; ++tab) {
        navigation->pushViewController(tabs[tab], false);
        // The requests a reply leads to (a category's list after the categories) as well.
        for (int step = 0; step < 3; ++step) {
            if (!environment.loop().runUntil(idle, kTabLimit)) {
                return false;
            }
            environment.advance(1);
            window->layoutIfNeeded();
        }
    }
    return server.requestCount() > 0;
}

struct Stage {
    const char* name;
    std::function<bool(const std::string& reply)> run;
};

// Runs the stage in a process of its own and prints its line.
void runStage(const Stage& stage, long items) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
        setrlimit(RLIMIT_AS, &limit);
        const std::string reply = listReply(items);
        const double replyMiB = static_cast<double>(reply.size()) / kMiB;
        const double before = statusBytes("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        bool done = false;
        try {
            done = stage.run(reply);
        } catch (const std::bad_alloc&) {
            std::printf("%-9s %10ld %9.1f   out of memory\n", stage.name, items, replyMiB);
            std::fflush(stdout);
            _exit(3);
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double peak = statusBytes("VmHWM");
        std::printf("%-9s %10ld %9.1f %12.1f %12.1f %9.2f%s\n", stage.name, items, replyMiB, peak / kMiB,
                    (peak - before) / kMiB, seconds, done ? "" : "  DID NOT SETTLE");
        std::fflush(stdout);
        _exit(done ? 0 : 2);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) {
        std::printf("%-9s %10ld   died of signal %d (memory past the %.0f GiB limit?)\n", stage.name, items,
                    WTERMSIG(status), static_cast<double>(kAddressSpaceLimit) / (kMiB * 1024));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long maxItems = argc > 1 ? std::atol(argv[1]) : 11000000;
    const std::string only = argc > 2 ? argv[2] : "";
    const Stage stages[] = {
        {"document",
         [](const std::string& reply) { return platform::JsonDocument::parse(reply).has_value(); }},
        {"value", [](const std::string& reply) { return platform::Json::parse(reply).has_value(); }},
        {"records",
         [](const std::string& reply) {
             const auto document = platform::JsonDocument::parse(reply);
             return document && marlevo::AppListModel::modelObjectWithElement(document->root()) != nullptr;
         }},
        {"tabs", openTabs},
    };
    std::printf("%-9s %10s %9s %12s %12s %9s\n", "stage", "items", "reply MB", "peak MiB", "added MiB",
                "seconds");
    for (const long items : {100000L, 1000000L, 3000000L, 11000000L}) {
        if (items > maxItems) {
            break;
        }
        for (const Stage& stage : stages) {
            if (only.empty() || only == stage.name) {
                runStage(stage, items);
            }
        }
    }
    return 0;
}
