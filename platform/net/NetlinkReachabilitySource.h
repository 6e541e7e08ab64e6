#pragma once

#include <cstdint>

#include "platform/foundation/FdWatch.h"
#include "platform/net/ReachabilitySource.h"

namespace platform {

class RunLoop;

// Reachability of the machine, read from the kernel's routing tables over a raw rtnetlink socket.
//
// The network counts as reachable, and is reported as Wi-Fi, while the main table holds a default
// route (IPv4 or IPv6, destination length 0, unicast, with a gateway or an outgoing interface) with
// at least one next hop that is neither dead nor link-down and whose interface is up and running.
//
// start() subscribes to link, address and route events first and then reads the routes, so no
// change falls between the two; that first reading happens inside start() and is reported from
// there. The socket is then watched by the run loop given at creation (no thread of its own): after
// any event the links and routes are read again, on the loop's thread, since the kernel does not
// always send a route event when a route stops being usable (a link going down, or losing its
// carrier, only sends link events). Only changes of the status are reported, on the loop's
// thread. start and stop are called on the loop's thread.
class NetlinkReachabilitySource final : public ReachabilitySource {
public:
    explicit NetlinkReachabilitySource(RunLoop& loop) : loop_(loop) {}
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
    // Reads the socket's events, and the status again when there were any.
    void readEvents(bool changed);
    void closeDescriptors();

    RunLoop& loop_;
    int socket_ = -1;
    std::uint32_t portId_ = 0;
    ReachabilityStatus lastStatus_ = ReachabilityStatus::Unknown;
    Report report_;
    FdWatch watch_;
};

}  // namespace platform
