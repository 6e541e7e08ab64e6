/*
 * Turns the reports of a ReachabilitySource, or statuses injected by hand, into status changes
 * delivered on the main loop. Every report, from the source's thread or from this class, goes
 * through reportForCurrentRun. That posts a call to deliver to the loop, tagged with run_ and
 * holding only a weak reference to the anchor. deliver drops a report from an earlier run, one
 * arriving while stopped or after destruction, and repeats of the last status, except the first
 * report after start().
 */
#include "platform/net/Reachability.h"

#include <string>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/NetlinkReachabilitySource.h"

namespace platform {

Reachability::Reachability(RunLoop& mainLoop)
    : Reachability(mainLoop, std::make_unique<NetlinkReachabilitySource>(mainLoop)) {}

Reachability::Reachability(RunLoop& mainLoop, std::unique_ptr<ReachabilitySource> source)
    : mainLoop_(mainLoop), source_(std::move(source)), anchor_(std::make_shared<Anchor>(Anchor{this})) {}

Reachability::~Reachability() {
    // Reports already posted see the anchor gone; the source's thread ends before the loop does.
    anchor_.reset();
    stopSource();
}

Reachability& Reachability::shared() {
    AppEnvironment& env = AppEnvironment::current();
    return env.singleton<Reachability>([&env] { return std::make_shared<Reachability>(env.mainLoop()); });
}

void Reachability::start() {
    if (started_) {
        return;
    }
    started_ = true;
    // A new run: reports posted before this start are dropped in deliver.
    ++run_;
    firstReportPending_ = true;
    if (simulated_) {
        if (simulatedStatus_ != ReachabilityStatus::Unknown) {
            post(simulatedStatus_);
        }
        return;
    }
    // The source may report from inside start(); the report is still only posted, so the handler
    // never runs within this call.
    sourceRunning_ = source_ != nullptr && source_->start(reportForCurrentRun());
    if (!sourceRunning_) {
        Log::error("Reachability: cannot watch the network; going on as if it were reachable");
        post(ReachabilityStatus::ReachableViaWiFi);
    }
}

void Reachability::stop() {
    if (!started_) {
        return;
    }
    started_ = false;
    ++run_;
    stopSource();
}

void Reachability::setStatusChangeHandler(StatusChangeHandler handler) {
    handler_ = std::move(handler);
}

void Reachability::simulateStatus(ReachabilityStatus status) {
    if (!simulated_) {
        simulated_ = true;
        // Ends the source's run, so its reports already posted are dropped when they arrive.
        ++run_;
        stopSource();
    }
    if (status == ReachabilityStatus::Unknown) {
        return;
    }
    simulatedStatus_ = status;
    if (started_) {
        post(status);
    }
}

ReachabilitySource::Report Reachability::reportForCurrentRun() {
    return
        [loop = &mainLoop_, anchor = std::weak_ptr<Anchor>(anchor_), run = run_](ReachabilityStatus status) {
            loop->post([anchor, run, status] {
                if (const std::shared_ptr<Anchor> alive = anchor.lock()) {
                    alive->monitor->deliver(run, status);
                }
            });
        };
}

void Reachability::post(ReachabilityStatus status) {
    reportForCurrentRun()(status);
}

void Reachability::deliver(std::uint64_t run, ReachabilityStatus status) {
    if (run != run_ || !started_ || status == ReachabilityStatus::Unknown) {
        return;
    }
    // Example: NotReachable after start() is reported and a second NotReachable is not; after
    // stop() and start(), the same NotReachable is reported again.
    if (status == status_ && !firstReportPending_) {
        return;
    }
    firstReportPending_ = false;
    status_ = status;
    Log::debug("Reachability: " + std::string(toString(status)));
    if (handler_) {
        // A copy: the handler may replace itself, or stop the monitor.
        const StatusChangeHandler handler = handler_;
        handler(status);
    }
}

void Reachability::stopSource() {
    // sourceRunning_ is only set when source_ is non-null and its start succeeded, so source_ is
    // not null here.
    if (sourceRunning_) {
        sourceRunning_ = false;
        source_->stop();
    }
}

}  // namespace platform
