#pragma once

#include <functional>
#include <string_view>

namespace platform {

// What a reachability monitor tells its app. There is no mobile network on a desktop; the status is
// kept for the app's sake and for tests that play one.
enum class ReachabilityStatus { Unknown, NotReachable, ReachableViaWWAN, ReachableViaWiFi };

// True for the two reachable states only.
constexpr bool isReachable(ReachabilityStatus status) {
    return status == ReachabilityStatus::ReachableViaWWAN || status == ReachabilityStatus::ReachableViaWiFi;
}

// A short English name, for log lines and test output.
constexpr std::string_view toString(ReachabilityStatus status) {
    switch (status) {
        case ReachabilityStatus::Unknown:
            return "unknown";
        case ReachabilityStatus::NotReachable:
            return "not reachable";
        case ReachabilityStatus::ReachableViaWWAN:
            return "reachable via mobile network";
        case ReachabilityStatus::ReachableViaWiFi:
            return "reachable via Wi-Fi";
    }
    return "invalid";
}

// Where a reachability monitor learns the state of the network: the system (netlink on Linux), or
// a stand-in that a test drives.
class ReachabilitySource {
public:
    using Report = std::function<void(ReachabilityStatus)>;

    virtual ~ReachabilitySource() = default;

    // Starts watching and returns whether it could. Once started, the source calls report, from any
    // thread (start included), with the current status and then whenever the status may have
    // changed. A source reports only known statuses, never Unknown.
    virtual bool start(Report report) = 0;

    // Stops watching. When it returns, report is not running and is never called again. Does nothing
    // when the source is not watching. A stopped source may be started again.
    virtual void stop() = 0;
};

}  // namespace platform
