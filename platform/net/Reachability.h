#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/ReachabilitySource.h"

namespace platform {

class RunLoop;

// The general network reachability monitor (not bound to a host).
//
// Once started it reports the status on the main loop it was made with: first the status right
// after start() (posted to the loop, never called inside start()), then each change, and only
// changes. Before the first report status() is Unknown. After stop() or destruction no handler
// runs, not even for a report that was already posted. A restart reports the status again as its
// first report. Every call is made on the main loop's thread.
//
// The status comes from a source: by default the system's routes (NetlinkReachabilitySource), or
// a source given at creation. When the source cannot start, the monitor logs an error and reports
// ReachableViaWiFi: without a way to watch the network the app goes on as if it were there and lets
// its requests fail on their own, rather than holding them back for ever.
//
// Injected mode: simulateStatus() switches the monitor, for good, to statuses set by hand (tests,
// and the console's "network off/on"). The source is stopped at once if it runs, is never started
// again, and anything it reported that has not been delivered yet is dropped. Injected statuses
// travel the same way as the source's: posted to the main loop while the monitor is started, and
// reported only when they change the status. Injected before start(), a status waits for start()
// and becomes its first report; so a test can switch the app's monitor (shared()) to injected mode
// before the app starts it, and the system's network is then never looked at.
class Reachability {
public:
    using StatusChangeHandler = std::function<void(ReachabilityStatus)>;

    // Watches the system's routes.
    explicit Reachability(RunLoop& mainLoop);
    // Watches through the given source; a null source counts as one that cannot start.
    Reachability(RunLoop& mainLoop, std::unique_ptr<ReachabilitySource> source);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // The app's monitor, watching the system's routes, made on first use in the current
    // AppEnvironment on its main loop and dropped (stopped) with the environment. A test may put a
    // monitor of its own in place by making the singleton first:
    // env.singleton<Reachability>([&] { return std::make_shared<Reachability>(loop, source); }).
    static Reachability& shared();

    // Starting a started monitor, or stopping a stopped one, does nothing.
    void start();
    void stop();
    bool isStarted() const { return started_; }

    // Called on the main loop with each reported status. May be set or replaced at any time.
    void setStatusChangeHandler(StatusChangeHandler handler);

    // The last reported status; Unknown before the first report.
    ReachabilityStatus status() const { return status_; }
    // True for the two reachable states only.
    bool isReachable() const { return platform::isReachable(status_); }

    // Switches to injected mode (see above) and sets the status. Unknown only switches: it reports
    // nothing and never takes back a status already reported.
    void simulateStatus(ReachabilityStatus status);
    bool isSimulated() const { return simulated_; }

private:
    // Posted reports hold a weak reference to this and check it before touching the monitor.
    struct Anchor {
        Reachability* monitor;
    };

    // A report function for the source of the current run: posts to the main loop from any thread.
    ReachabilitySource::Report reportForCurrentRun();
    void post(ReachabilityStatus status);
    void deliver(std::uint64_t run, ReachabilityStatus status);
    void stopSource();

    RunLoop& mainLoop_;
    std::unique_ptr<ReachabilitySource> source_;
    bool sourceRunning_ = false;
    StatusChangeHandler handler_;
    ReachabilityStatus status_ = ReachabilityStatus::Unknown;
    bool started_ = false;
    // The next delivered status is reported even if it equals the last one (first report after start).
    bool firstReportPending_ = false;
    bool simulated_ = false;
    ReachabilityStatus simulatedStatus_ = ReachabilityStatus::Unknown;
    // Counts starts, stops and the switch to injected mode; a report made in an earlier run is dropped.
    std::uint64_t run_ = 0;
    std::shared_ptr<Anchor> anchor_;
};

}  // namespace platform
