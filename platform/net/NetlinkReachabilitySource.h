#pragma once

#include <cstdint>
#include <thread>

#include "platform/net/ReachabilitySource.h"

namespace platform {

// Reachability of the machine, read from the kernel's routing tables over a raw rtnetlink socket.
//
// The network counts as reachable, and is reported as Wi-Fi, while the main table holds a default
// route (IPv4 or IPv6, destination length 0, unicast, with a gateway or an outgoing interface) with
// at least one next hop that is neither dead nor link-down and whose interface is up and running.
//
// start() subscribes to link, address and route events first and then reads the routes, so no
// change falls between the two; that first reading happens inside start() and is reported from
// there. A thread of its own then waits for events and reads the links and routes again after any
// of them: the kernel does not always send a route event when a route stops being usable (a link
// going down, or losing its carrier, only sends link events). Only changes of the status are
// reported. stop() wakes the thread through an eventfd and joins it.
class NetlinkReachabilitySource final : public ReachabilitySource {
public:
    NetlinkReachabilitySource() = default;
    ~NetlinkReachabilitySource() override;
    NetlinkReachabilitySource(const NetlinkReachabilitySource&) = delete;
    NetlinkReachabilitySource& operator=(const NetlinkReachabilitySource&) = delete;

    // Fails, with an error line, when netlink cannot be opened or read.
    bool start(Report report) override;
    void stop() override;

    // The status right now, read once on the calling thread from a socket of its own: NotReachable
    // or ReachableViaWiFi, or Unknown (with an error line) when netlink cannot be read.
    static ReachabilityStatus probe();

private:
    void run();
    void closeDescriptors();

    int socket_ = -1;
    int wakeup_ = -1;
    std::uint32_t portId_ = 0;
    // Events seen during the reading made in start(), and what it found; handed to the thread.
    bool changedDuringStart_ = false;
    ReachabilityStatus lastStatus_ = ReachabilityStatus::Unknown;
    Report report_;
    std::thread thread_;
};

}  // namespace platform
