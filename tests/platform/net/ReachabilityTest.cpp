/*
 * Tests Reachability, which feeds statuses from a ReachabilitySource to a handler on the main run
 * loop and reports only changes. FakeSource lets the test trigger reports from another thread, or
 * directly after stop() or destruction, through a State that it shares with the test. The
 * fixture's watch() collects every delivered status, so each test compares that list after running
 * the loop. Other tests use the real netlink source: the shared app monitor, its teardown with the
 * environment, and a test that reruns itself inside a private network namespace and changes routes
 * with `ip`.
 */
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetlinkReachabilitySource.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

// The process environment, passed unchanged to posix_spawnp.
extern char** environ;

namespace platform {

// GoogleTest finds this overload by argument-dependent lookup in the enum's namespace, so failure
// messages print statuses by name.
void PrintTo(ReachabilityStatus status, std::ostream* out) {
    *out << toString(status);
}

}  // namespace platform

namespace {

using platform::LogCapture;
using platform::NetlinkReachabilitySource;
using platform::Reachability;
using platform::ReachabilitySource;
using platform::ReachabilityStatus;
using Statuses = std::vector<ReachabilityStatus>;

constexpr ReachabilityStatus kUnknown = ReachabilityStatus::Unknown;
constexpr ReachabilityStatus kNotReachable = ReachabilityStatus::NotReachable;
constexpr ReachabilityStatus kWWAN = ReachabilityStatus::ReachableViaWWAN;
constexpr ReachabilityStatus kWiFi = ReachabilityStatus::ReachableViaWiFi;

// Real time allowed for the kernel and the monitor's thread to answer.
constexpr double kLimitSeconds = 30;

// A source the test drives. Its state outlives it, so the test can look after the monitor is gone,
// and it keeps the report function after stop(), so the test can play a late report.
class FakeSource final : public ReachabilitySource {
public:
    // Held by shared_ptr in both the test and the FakeSource, so counters and the stored report
    // stay readable after the monitor and its source are destroyed.
    struct State {
        bool canStart = true;
        bool running = false;
        int starts = 0;
        int stops = 0;
        Report report;

        // Reports from another thread, as a real source does.
        void reportFromThread(ReachabilityStatus status) {
            // Joining returns only after `report` has run on the other thread. The monitor then
            // still has to deliver it through the main loop, so the test runs the loop before
            // looking at `reports`.
            std::thread([this, status] { report(status); }).join();
        }
    };

    explicit FakeSource(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Every attempt counts, including one refused through `canStart`; a refused start stores no
    // report function.
    bool start(Report report) override {
        ++state_->starts;
        if (!state_->canStart) {
            return false;
        }
        state_->running = true;
        state_->report = std::move(report);
        return true;
    }

    // Counts only a real running-to-stopped change, so repeated stops do not inflate `stops`.
    void stop() override {
        if (state_->running) {
            state_->running = false;
            ++state_->stops;
        }
    }

private:
    std::shared_ptr<State> state_;
};

class ReachabilityTest : public testsupport::EnvironmentTest {
protected:
    platform::RunLoop& loop() { return environment_.loop(); }

    std::unique_ptr<Reachability> makeMonitor() {
        // The monitor owns the FakeSource, but the FakeSource and the test share `source`.
        auto monitor = std::make_unique<Reachability>(loop(), std::make_unique<FakeSource>(source));
        watch(*monitor);
        return monitor;
    }

    void watch(Reachability& monitor) {
        // The handler captures `this`, so it must not run after the fixture is gone; every test
        // drops or stops its monitor first.
        monitor.setStatusChangeHandler([this](ReachabilityStatus status) { reports.push_back(status); });
    }

    std::shared_ptr<FakeSource::State> source = std::make_shared<FakeSource::State>();
    Statuses reports;
};

TEST_F(ReachabilityTest, InjectedStatusIsReportedRightAfterStartOnTheMainLoop) {
    auto monitor = makeMonitor();
    EXPECT_EQ(monitor->status(), kUnknown);
    EXPECT_FALSE(monitor->isReachable());

    monitor->simulateStatus(kWiFi);
    loop().runUntilIdle();
    EXPECT_TRUE(reports.empty()) << "nothing is reported before start";
    EXPECT_EQ(monitor->status(), kUnknown);

    monitor->start();
    EXPECT_TRUE(reports.empty()) << "the first report is posted, not made inside start";
    EXPECT_EQ(monitor->status(), kUnknown);

    loop().runUntilIdle();
    EXPECT_EQ(reports, Statuses{kWiFi});
    EXPECT_EQ(monitor->status(), kWiFi);
    EXPECT_TRUE(monitor->isReachable());
    // An injected status takes the place of the source entirely, so the source is never started.
    EXPECT_EQ(source->starts, 0) << "injected mode never starts the source";
}

TEST_F(ReachabilityTest, OnlyTheTwoReachableStatesCountAsReachable) {
    const struct {
        ReachabilityStatus status;
        bool reachable;
    } cases[] = {{kUnknown, false}, {kNotReachable, false}, {kWWAN, true}, {kWiFi, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.status));
        auto monitor = makeMonitor();
        monitor->simulateStatus(c.status);
        monitor->start();
        loop().runUntilIdle();
        EXPECT_EQ(monitor->status(), c.status);
        EXPECT_EQ(monitor->isReachable(), c.reachable);
        // The free function and the member must agree for every one of the four statuses.
        EXPECT_EQ(platform::isReachable(c.status), c.reachable);
    }
}

TEST_F(ReachabilityTest, FirstStatusOfTheSystemIsReportedRightAfterStart) {
    Reachability monitor(loop());
    watch(monitor);

    monitor.start();
    EXPECT_TRUE(reports.empty()) << "the first report is posted, not made inside start";
    ASSERT_TRUE(loop().runUntil([&] { return !reports.empty(); }, kLimitSeconds));

    EXPECT_TRUE(reports.front() == kNotReachable || reports.front() == kWiFi) << toString(reports.front());
    EXPECT_EQ(monitor.status(), reports.back());
    // probe() reads the system state on the spot, so with an unchanged network it matches the
    // first report.
    EXPECT_EQ(reports.front(), NetlinkReachabilitySource::probe());
}

TEST_F(ReachabilityTest, OnlyChangesAreReported) {
    auto monitor = makeMonitor();
    monitor->start();

    // From the source, from its own thread.
    source->reportFromThread(kWiFi);
    // The repeat is dropped, so after the change to not-reachable the list holds two entries.
    source->reportFromThread(kWiFi);
    source->reportFromThread(kNotReachable);
    ASSERT_TRUE(loop().runUntil([&] { return reports.size() >= 2; }, kLimitSeconds));
    source->reportFromThread(kNotReachable);
    source->reportFromThread(kWiFi);
    ASSERT_TRUE(loop().runUntil([&] { return reports.size() >= 3; }, kLimitSeconds));
    loop().runUntilIdle();
    EXPECT_EQ(reports, (Statuses{kWiFi, kNotReachable, kWiFi}));

    // Injected, in one turn and across turns.
    reports.clear();
    // Injecting switches to injected mode. Tracing from WiFi: WiFi is no change, not-reachable is
    // reported once, then WWAN and WiFi each once across later turns. Duplicates within one turn
    // or across turns are dropped alike.
    monitor->simulateStatus(kWiFi);
    monitor->simulateStatus(kNotReachable);
    monitor->simulateStatus(kNotReachable);
    loop().runUntilIdle();
    monitor->simulateStatus(kNotReachable);
    monitor->simulateStatus(kWWAN);
    loop().runUntilIdle();
    monitor->simulateStatus(kWWAN);
    monitor->simulateStatus(kWiFi);
    loop().runUntilIdle();
    EXPECT_EQ(reports, (Statuses{kNotReachable, kWWAN, kWiFi}));
    EXPECT_EQ(monitor->status(), kWiFi);
}

TEST_F(ReachabilityTest, NoHandlerRunsAfterStopAndARestartReportsAgain) {
    auto monitor = makeMonitor();
    monitor->start();
    source->reportFromThread(kWiFi);
    loop().runUntilIdle();
    ASSERT_EQ(reports, Statuses{kWiFi});

    source->reportFromThread(kNotReachable);  // posted before stop, delivered after it
    monitor->stop();
    EXPECT_EQ(source->stops, 1);
    EXPECT_FALSE(monitor->isStarted());
    // Called on the test thread with no loop turn, yet the stopped monitor still ignores it.
    source->report(kNotReachable);  // a source that fails to stop reporting is ignored too
    loop().runUntilIdle();
    EXPECT_EQ(reports, Statuses{kWiFi});
    EXPECT_EQ(monitor->status(), kWiFi) << "stop keeps the last reported status";

    // A restart reports its first status even when it did not change.
    monitor->start();
    EXPECT_EQ(source->starts, 2);
    // Same status as before the stop, yet reported, because a restart resets what counts as a
    // change.
    source->reportFromThread(kWiFi);
    loop().runUntilIdle();
    EXPECT_EQ(reports, (Statuses{kWiFi, kWiFi}));

    // The same for an injected status.
    monitor->simulateStatus(kNotReachable);
    // Stopping before the loop runs drops the posted injected report; the next start reports the
    // injected status again.
    monitor->stop();
    loop().runUntilIdle();
    EXPECT_EQ(reports, (Statuses{kWiFi, kWiFi}));
    monitor->start();
    loop().runUntilIdle();
    EXPECT_EQ(reports, (Statuses{kWiFi, kWiFi, kNotReachable}));
    EXPECT_EQ(source->starts, 2) << "injected mode does not start the source again";
}

TEST_F(ReachabilityTest, NoHandlerRunsAfterDestruction) {
    auto monitor = makeMonitor();
    monitor->start();
    source->reportFromThread(kWiFi);  // posted
    // Copied before the monitor goes, to play a report from a source whose monitor no longer
    // exists.
    const ReachabilitySource::Report lateReport = source->report;
    monitor.reset();
    // Destroying a running monitor stops its source once.
    EXPECT_EQ(source->stops, 1);
    lateReport(kWiFi);
    loop().runUntilIdle();
    EXPECT_TRUE(reports.empty());

    auto injected = makeMonitor();
    injected->start();
    injected->simulateStatus(kNotReachable);  // posted
    injected.reset();
    loop().runUntilIdle();
    // A posted injected report is dropped too when its monitor is destroyed first.
    EXPECT_TRUE(reports.empty());
}

TEST_F(ReachabilityTest, SimulatingTakesOverFromARunningSource) {
    auto monitor = makeMonitor();
    monitor->start();
    source->reportFromThread(kNotReachable);
    loop().runUntilIdle();
    ASSERT_EQ(reports, Statuses{kNotReachable});

    source->reportFromThread(kWiFi);  // posted, not yet delivered
    monitor->simulateStatus(kWWAN);
    EXPECT_TRUE(monitor->isSimulated());
    // Switching to injected mode stops the running source; both the posted WiFi and the direct
    // call after it are dropped.
    EXPECT_EQ(source->stops, 1);
    source->report(kWiFi);  // a source that fails to stop reporting is ignored too
    loop().runUntilIdle();

    EXPECT_EQ(reports, (Statuses{kNotReachable, kWWAN}));
    EXPECT_EQ(monitor->status(), kWWAN);
}

TEST_F(ReachabilityTest, InjectingUnknownOnlySwitchesToInjectedMode) {
    auto monitor = makeMonitor();
    monitor->simulateStatus(kUnknown);
    monitor->start();
    loop().runUntilIdle();
    // Unknown is never reported, not even as the first status after start, and the source still
    // stays unstarted.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(monitor->status(), kUnknown);
    EXPECT_EQ(source->starts, 0);

    monitor->simulateStatus(kWiFi);
    loop().runUntilIdle();
    monitor->simulateStatus(kUnknown);
    loop().runUntilIdle();
    EXPECT_EQ(reports, Statuses{kWiFi});
    // A later injected Unknown leaves the last status in place instead of clearing it.
    EXPECT_EQ(monitor->status(), kWiFi);
}

TEST_F(ReachabilityTest, ASourceThatCannotStartCountsAsReachable) {
    LogCapture log;
    source->canStart = false;
    auto monitor = makeMonitor();
    monitor->start();
    EXPECT_TRUE(reports.empty());
    loop().runUntilIdle();
    // A source that refuses to start is logged and treated as WiFi, reported through the loop like
    // any first status.
    EXPECT_EQ(reports, Statuses{kWiFi});
    EXPECT_TRUE(log.contains("cannot watch the network"));

    reports.clear();
    // A null source behaves the same: the monitor reports WiFi on start.
    Reachability withoutSource(loop(), nullptr);
    watch(withoutSource);
    withoutSource.start();
    loop().runUntilIdle();
    EXPECT_EQ(reports, Statuses{kWiFi});
}

TEST_F(ReachabilityTest, TheAppMonitorCanBeSwitchedToInjectedModeBeforeTheAppStartsIt) {
    Reachability& monitor = Reachability::shared();
    // Both calls return the same object.
    EXPECT_EQ(&monitor, &Reachability::shared());

    // The test, before the app starts.
    monitor.simulateStatus(kNotReachable);

    // The app.
    watch(monitor);
    monitor.start();
    loop().runUntilIdle();
    EXPECT_EQ(reports, Statuses{kNotReachable});

    // The console's "network on".
    monitor.simulateStatus(kWiFi);
    loop().runUntilIdle();
    EXPECT_EQ(reports, (Statuses{kNotReachable, kWiFi}));
}

TEST(ReachabilityLifetimeTest, TheAppMonitorWatchingTheSystemEndsWithItsEnvironment) {
    // Created before Reachability::shared() is used, so the shared monitor is tied to this
    // environment's loop.
    auto environment = std::make_unique<testsupport::TestEnvironment>();
    int reports = 0;
    Reachability& monitor = Reachability::shared();
    monitor.setStatusChangeHandler([&reports](ReachabilityStatus) { ++reports; });
    monitor.start();
    ASSERT_TRUE(environment->loop().runUntil([&] { return reports == 1; }, kLimitSeconds));
    monitor.stop();
    // The loop is never run again, so this second first-report stays undelivered and `reports`
    // stays at 1.
    monitor.start();  // a report is posted again and never delivered

    // Stops the monitor's thread before the loop goes; a thread left running would end the program.
    environment.reset();
    EXPECT_EQ(reports, 1);
}

// Runs a program found on PATH with the arguments given, and returns its exit status (-1 when it
// could not be started or did not exit normally).
int runProgram(const std::vector<std::string>& arguments) {
    // Copies are made because posix_spawnp takes non-const char pointers; the vector ends with the
    // null pointer the call requires.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The p variant searches PATH for argv[0].
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // Retried when interrupted by a signal; any other wait error gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A child killed by a signal also gives -1, which cannot be confused with an exit status of 0
    // to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // An unset PATH is treated as empty, so nothing is found.
    std::istringstream folders(path != nullptr ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // Empty entries are skipped; a file counts only if this process may execute it.
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// "ip" with the arguments given, split at spaces.
int ip(const std::string& arguments) {
    std::vector<std::string> argv{"ip"};
    std::istringstream words(arguments);
    std::string word;
    // Splits on any whitespace with no quoting, so arguments must not contain spaces.
    while (words >> word) {
        argv.push_back(word);
    }
    return runProgram(argv);
}

// Drives the netlink monitor through a private network namespace: runs itself again as a child of
// `unshare -n`, where changing links and routes touches nothing outside the test.
TEST(ReachabilityNamespaceTest, FollowsTheRoutesOfAPrivateNetworkNamespace) {
    // The parent run only checks its requirements and relaunches this test under `unshare -n`. The
    // child, which runs inside the new namespace, takes the code below it.
    if (!testsupport::isChildProcess()) {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "needs root to make a network namespace";
        }
        if (!onPath("unshare") || !onPath("ip")) {
            GTEST_SKIP() << "needs unshare (util-linux) and ip (iproute2)";
        }
        // Root and the tools can be present while namespaces are still disallowed, so a trial run
        // decides.
        if (runProgram({"unshare", "-n", "--", "true"}) != 0) {
            GTEST_SKIP() << "network namespaces cannot be made here";
        }
        testsupport::ChildOptions options;
        options.launcher = {"unshare", "-n", "--"};
        EXPECT_EQ(testsupport::runThisTestInChild(options), 0);
        // The parent's verdict is the child's exit status; it must not run the body in the real
        // namespace.
        return;
    }

    // In the namespace: only a loopback interface, down, and no route.
    testsupport::TestEnvironment environment;
    platform::RunLoop& loop = environment.loop();
    Reachability monitor(loop);
    Statuses reports;
    monitor.setStatusChangeHandler([&reports](ReachabilityStatus status) { reports.push_back(status); });
    monitor.start();
    ASSERT_TRUE(loop.runUntil([&] { return !reports.empty(); }, kLimitSeconds));
    // A fresh namespace has no usable route, so the first report is not-reachable.
    EXPECT_EQ(reports.front(), kNotReachable);

    // `changes` says whether the step must produce a new report; steps without one are checked
    // only by probing.
    struct Step {
        const char* what;
        std::vector<std::string> commands;
        ReachabilityStatus expected;
        bool changes;
    };
    // Taken together, the steps expect reachability only from a usable default route in the main
    // table whose outgoing interface has carrier. A multipath route counts while any of its next
    // hops does. Unreachable routes, routes in other tables, a down peer or a down interface all
    // leave it not-reachable.
    std::vector<Step> steps = {
        {"only the loopback interface", {"link set lo up"}, kNotReachable, false},
        {"an interface with an address, no default route",
         {"link add v0 type veth peer name v1", "addr add 10.200.0.1/24 dev v0", "link set v0 up",
          "link set v1 up"},
         kNotReachable,
         false},
        {"an unreachable default route", {"route add unreachable default"}, kNotReachable, false},
        {"a default route outside the main table",
         {"route del unreachable default", "route add default via 10.200.0.2 table 100"},
         kNotReachable,
         false},
        {"a default route", {"route add default via 10.200.0.2"}, kWiFi, true},
        {"the interface lost its carrier", {"link set v1 down"}, kNotReachable, true},
        {"the carrier came back", {"link set v1 up"}, kWiFi, true},
        {"the default route was deleted", {"route del default"}, kNotReachable, true},
        {"a default route over two interfaces",
         {"link add v2 type veth peer name v3", "addr add 10.201.0.1/24 dev v2", "link set v2 up",
          "link set v3 up", "route add default nexthop via 10.200.0.2 dev v0 nexthop via 10.201.0.2 dev v2"},
         kWiFi,
         true},
        {"one of its interfaces lost its carrier", {"link set v1 down"}, kWiFi, false},
        {"both of its interfaces lost their carrier", {"link set v3 down"}, kNotReachable, true},
        {"the route over two interfaces was deleted",
         {"route del default", "link set v1 up"},
         kNotReachable,
         false},
        {"the default route was added again", {"route add default via 10.200.0.2"}, kWiFi, true},
        {"the interface was set down", {"link set v0 down"}, kNotReachable, true},
        {"the interface is up again, its routes are gone", {"link set v0 up"}, kNotReachable, false},
    };
    // The IPv6 steps run only when the kernel lists IPv6 interfaces, and they need v0 from the
    // earlier steps to be up again.
    if (std::filesystem::exists("/proc/net/if_inet6")) {
        // The kernel gives IPv6 reject routes the loopback interface as their outgoing interface.
        steps.push_back({"an unreachable IPv6 default route",
                         {"-6 addr add fd00:200::1/64 dev v0 nodad", "-6 route add unreachable default"},
                         kNotReachable,
                         false});
        steps.push_back({"an IPv6 default route",
                         {"-6 route del unreachable default", "-6 route add default via fd00:200::2 dev v0"},
                         kWiFi,
                         true});
        steps.push_back(
            {"the IPv6 default route was deleted", {"-6 route del default"}, kNotReachable, true});
    } else {
        std::cerr << "no IPv6 in this kernel: the IPv6 steps are left out\n";
    }

    // Starts with the first status already checked, so the final comparison covers the whole run.
    Statuses expectedReports{kNotReachable};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (const std::string& command : step.commands) {
            ASSERT_EQ(ip(command), 0) << "ip " << command;
        }
        if (step.changes) {
            expectedReports.push_back(step.expected);
            // Waits for the new report to arrive before looking at it; a step that should not
            // change the status moves on without waiting.
            ASSERT_TRUE(
                loop.runUntil([&] { return reports.size() >= expectedReports.size(); }, kLimitSeconds));
            EXPECT_EQ(reports.back(), step.expected);
        }
        // Read afresh, so a step that must not change the status checks the same rules.
        EXPECT_EQ(NetlinkReachabilitySource::probe(), step.expected);
        // The monitor's stored status must always equal the last status it reported.
        EXPECT_EQ(monitor.status(), reports.back());
    }
    // A last loop run lets any stray extra report arrive before the full list is compared.
    loop.runUntilIdle();
    EXPECT_EQ(reports, expectedReports);

    monitor.stop();
}

}  // namespace
