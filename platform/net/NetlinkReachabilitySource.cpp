#include "platform/net/NetlinkReachabilitySource.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace platform {

namespace {

// Room for one datagram of a dump; the kernel fills dump datagrams up to 32 KiB.
constexpr std::size_t kReceiveBufferSize = 64 * 1024;
// A reading gives up when the kernel does not answer within this time.
constexpr int kProbeTimeoutMilliseconds = 5000;
// Readings restarted because the kernel dropped messages or the dump was interrupted.
constexpr int kMaxReadingAttempts = 10;

constexpr std::uint32_t kEventGroups =
    RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;

// Numbers the dump requests of every socket of this process.
std::atomic<std::uint32_t> gSequence{0};

std::string kernelErrorText(int error) {
    return std::error_code(error, std::system_category()).message();
}

// How reading the kernel's state, or waiting for it, ended.
enum class Outcome {
    Done,
    Again,   // messages were lost or the dump was interrupted: read again
    Failed,  // logged
};

// A netlink route socket and what reading dumps from it needs.
struct RouteSocket {
    int fd = -1;
    std::uint32_t portId = 0;
    // How long a reading waits for the kernel's answer.
    int timeoutMilliseconds = kProbeTimeoutMilliseconds;
    std::vector<char> buffer = std::vector<char>(kReceiveBufferSize);
};

template <typename T>
T readStruct(const char* data) {
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Opens a non-blocking route socket joined to the given multicast groups. Logs on failure.
bool openRouteSocket(std::uint32_t groups, int& fd, std::uint32_t& portId) {
    fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        Log::error("NetlinkReachabilitySource: cannot open a netlink socket: " + kernelErrorText(errno));
        return false;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = groups;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Log::error("NetlinkReachabilitySource: cannot bind the netlink socket: " + kernelErrorText(errno));
        ::close(fd);
        fd = -1;
        return false;
    }
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Log::error("NetlinkReachabilitySource: cannot read the netlink port: " + kernelErrorText(errno));
        ::close(fd);
        fd = -1;
        return false;
    }
    portId = address.nl_pid;
    return true;
}

// Waits until the socket has something to read or the time-out passes.
Outcome waitReadable(const RouteSocket& socket) {
    pollfd fds[1] = {{socket.fd, POLLIN, 0}};
    const nfds_t count = 1;
    while (true) {
        const int ready = ::poll(fds, count, socket.timeoutMilliseconds);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            Log::error("NetlinkReachabilitySource: waiting for netlink failed: " + kernelErrorText(errno));
            return Outcome::Failed;
        }
        if (ready == 0) {
            Log::error("NetlinkReachabilitySource: netlink did not answer in time");
            return Outcome::Failed;
        }
        return Outcome::Done;
    }
}

// Receives one datagram into the buffer, waiting for it when none is there yet. `size` is its length.
Outcome receive(RouteSocket& socket, std::size_t& size) {
    while (true) {
        iovec part{socket.buffer.data(), socket.buffer.size()};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        const ssize_t received = ::recvmsg(socket.fd, &message, 0);
        if (received > 0) {
            if ((message.msg_flags & MSG_TRUNC) != 0) {
                // Dump parts are far smaller than the buffer, so this was an event; read again.
                Log::warning("NetlinkReachabilitySource: a netlink message did not fit the buffer");
                return Outcome::Again;
            }
            size = static_cast<std::size_t>(received);
            return Outcome::Done;
        }
        if (received == 0) {
            Log::error("NetlinkReachabilitySource: the netlink socket was closed");
            return Outcome::Failed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == ENOBUFS) {
            // The kernel dropped messages for us: whatever we were reading may be incomplete.
            return Outcome::Again;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Log::error("NetlinkReachabilitySource: reading netlink failed: " + kernelErrorText(errno));
            return Outcome::Failed;
        }
        const Outcome waited = waitReadable(socket);
        if (waited != Outcome::Done) {
            return waited;
        }
    }
}

// Reads what is waiting on the socket without blocking. Sets `changed` when anything (or a lost
// message) was there.
Outcome drain(RouteSocket& socket, bool& changed) {
    while (true) {
        const ssize_t received = ::recv(socket.fd, socket.buffer.data(), socket.buffer.size(), MSG_DONTWAIT);
        if (received > 0) {
            changed = true;
            continue;
        }
        if (received == 0) {
            Log::error("NetlinkReachabilitySource: the netlink socket was closed");
            return Outcome::Failed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == ENOBUFS) {
            changed = true;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return Outcome::Done;
        }
        Log::error("NetlinkReachabilitySource: reading netlink failed: " + kernelErrorText(errno));
        return Outcome::Failed;
    }
}

// Asks the kernel for all links (RTM_GETLINK) or all routes (RTM_GETROUTE), of every family.
bool requestDump(RouteSocket& socket, std::uint16_t type, std::uint32_t sequence) {
    struct {
        nlmsghdr header;
        union {
            ifinfomsg link;
            rtmsg route;
        } body;
    } request{};
    const std::size_t bodySize = type == RTM_GETLINK ? sizeof(ifinfomsg) : sizeof(rtmsg);
    request.header.nlmsg_len = NLMSG_LENGTH(bodySize);
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    while (true) {
        const ssize_t sent = ::sendto(socket.fd, &request, request.header.nlmsg_len, 0,
                                      reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
        if (sent >= 0) {
            return true;
        }
        if (errno != EINTR) {
            Log::error("NetlinkReachabilitySource: cannot ask netlink for its state: " +
                       kernelErrorText(errno));
            return false;
        }
    }
}

// Calls onAttribute(type, value, size) for each route attribute in [data, data + size).
template <typename OnAttribute>
void forEachAttribute(const char* data, std::size_t size, OnAttribute onAttribute) {
    while (size >= sizeof(rtattr)) {
        const auto attribute = readStruct<rtattr>(data);
        if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > size) {
            return;
        }
        onAttribute(attribute.rta_type, data + RTA_LENGTH(0), attribute.rta_len - RTA_LENGTH(0));
        const std::size_t step = RTA_ALIGN(attribute.rta_len);
        if (step >= size) {
            return;
        }
        data += step;
        size -= step;
    }
}

// Interface index -> interface flags (IFF_*), from a link dump.
using LinkFlags = std::map<int, unsigned>;

constexpr unsigned kUnusableNextHop = RTNH_F_DEAD | RTNH_F_LINKDOWN;

bool interfaceUp(const LinkFlags& links, int index) {
    const auto link = links.find(index);
    return link != links.end() && (link->second & IFF_UP) != 0 && (link->second & IFF_RUNNING) != 0;
}

// One next hop of a route: usable unless dead or link-down, and when its interface is known, only
// while that interface is up and running.
bool nextHopUsable(const LinkFlags& links, unsigned flags, int interfaceIndex) {
    if ((flags & kUnusableNextHop) != 0) {
        return false;
    }
    return interfaceIndex == 0 || interfaceUp(links, interfaceIndex);
}

// Whether any next hop of a multipath route (the RTA_MULTIPATH attribute's value) is usable.
bool anyNextHopUsable(const LinkFlags& links, const char* data, std::size_t size) {
    while (size >= sizeof(rtnexthop)) {
        const auto hop = readStruct<rtnexthop>(data);
        if (hop.rtnh_len < sizeof(rtnexthop) || hop.rtnh_len > size) {
            return false;
        }
        if (nextHopUsable(links, hop.rtnh_flags, hop.rtnh_ifindex)) {
            return true;
        }
        const std::size_t step = RTNH_ALIGN(hop.rtnh_len);
        if (step >= size) {
            return false;
        }
        data += step;
        size -= step;
    }
    return false;
}

// Whether one route message (after its nlmsghdr) is a usable default route of the main table.
bool usableDefaultRoute(const LinkFlags& links, const char* payload, std::size_t size) {
    if (size < sizeof(rtmsg)) {
        return false;
    }
    const auto route = readStruct<rtmsg>(payload);
    if ((route.rtm_family != AF_INET && route.rtm_family != AF_INET6) || route.rtm_dst_len != 0 ||
        route.rtm_type != RTN_UNICAST || (route.rtm_flags & RTM_F_CLONED) != 0) {
        return false;
    }
    std::uint32_t table = route.rtm_table;
    int outputInterface = 0;
    bool gateway = false;
    bool nextHopObject = false;
    bool multipathUsable = false;
    bool multipath = false;
    const std::size_t attributesOffset = NLMSG_ALIGN(sizeof(rtmsg));
    if (size < attributesOffset) {
        return false;
    }
    forEachAttribute(payload + attributesOffset, size - attributesOffset,
                     [&](unsigned short type, const char* value, std::size_t length) {
                         if (type == RTA_TABLE && length >= sizeof(std::uint32_t)) {
                             table = readStruct<std::uint32_t>(value);
                         } else if (type == RTA_OIF && length >= sizeof(int)) {
                             outputInterface = readStruct<int>(value);
                         } else if (type == RTA_GATEWAY || type == RTA_VIA) {
                             gateway = true;
                         } else if (type == RTA_NH_ID) {
                             nextHopObject = true;
                         } else if (type == RTA_MULTIPATH) {
                             multipath = true;
                             multipathUsable = anyNextHopUsable(links, value, length);
                         }
                     });
    if (table != RT_TABLE_MAIN || (route.rtm_flags & kUnusableNextHop) != 0) {
        return false;
    }
    if (multipath) {
        return multipathUsable;
    }
    if (!gateway && outputInterface == 0 && !nextHopObject) {
        return false;
    }
    return nextHopUsable(links, route.rtm_flags, outputInterface);
}

// Reads the reply to the dump request with this sequence number, handing each of its messages to
// onMessage(type, payload, size). Any other message is an event: it sets `changed`.
template <typename OnMessage>
Outcome readDump(RouteSocket& socket, std::uint32_t sequence, bool& changed, OnMessage onMessage) {
    bool interrupted = false;
    while (true) {
        std::size_t size = 0;
        const Outcome received = receive(socket, size);
        if (received != Outcome::Done) {
            changed = changed || received == Outcome::Again;
            return received;
        }
        const char* data = socket.buffer.data();
        while (size >= sizeof(nlmsghdr)) {
            const auto header = readStruct<nlmsghdr>(data);
            if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > size) {
                Log::error("NetlinkReachabilitySource: netlink sent a malformed message");
                return Outcome::Failed;
            }
            if (header.nlmsg_pid != socket.portId || header.nlmsg_seq != sequence) {
                changed = true;
            } else if (header.nlmsg_type == NLMSG_DONE) {
                return interrupted ? Outcome::Again : Outcome::Done;
            } else {
                interrupted = interrupted || (header.nlmsg_flags & NLM_F_DUMP_INTR) != 0;
                const char* payload = data + NLMSG_HDRLEN;
                const std::size_t payloadSize = header.nlmsg_len - NLMSG_HDRLEN;
                if (header.nlmsg_type == NLMSG_ERROR) {
                    const int error = payloadSize >= sizeof(int) ? -readStruct<int>(payload) : EPROTO;
                    if (error != 0) {
                        Log::error("NetlinkReachabilitySource: netlink refused to list its state: " +
                                   kernelErrorText(error));
                        return Outcome::Failed;
                    }
                } else {
                    onMessage(header.nlmsg_type, payload, payloadSize);
                }
            }
            const std::size_t step = NLMSG_ALIGN(header.nlmsg_len);
            if (step >= size) {
                break;
            }
            data += step;
            size -= step;
        }
    }
}

// Reads the links, then the routes, and tells whether a usable default route exists. Events seen
// on the way set `changed`.
Outcome readStatus(RouteSocket& socket, bool& changed, ReachabilityStatus& status) {
    LinkFlags links;
    std::uint32_t sequence = ++gSequence;
    if (!requestDump(socket, RTM_GETLINK, sequence)) {
        return Outcome::Failed;
    }
    Outcome outcome = readDump(socket, sequence, changed,
                               [&links](std::uint16_t type, const char* payload, std::size_t size) {
                                   if (type == RTM_NEWLINK && size >= sizeof(ifinfomsg)) {
                                       const auto link = readStruct<ifinfomsg>(payload);
                                       links[link.ifi_index] = link.ifi_flags;
                                   }
                               });
    if (outcome != Outcome::Done) {
        return outcome;
    }

    bool reachable = false;
    sequence = ++gSequence;
    if (!requestDump(socket, RTM_GETROUTE, sequence)) {
        return Outcome::Failed;
    }
    outcome = readDump(socket, sequence, changed,
                       [&links, &reachable](std::uint16_t type, const char* payload, std::size_t size) {
                           if (type == RTM_NEWROUTE && usableDefaultRoute(links, payload, size)) {
                               reachable = true;
                           }
                       });
    if (outcome != Outcome::Done) {
        return outcome;
    }
    status = reachable ? ReachabilityStatus::ReachableViaWiFi : ReachabilityStatus::NotReachable;
    return Outcome::Done;
}

// readStatus, read again while the kernel drops messages or interrupts the dump, up to a limit.
Outcome readStatusPatiently(RouteSocket& socket, bool& changed, ReachabilityStatus& status) {
    for (int attempt = 0; attempt < kMaxReadingAttempts; ++attempt) {
        const Outcome outcome = readStatus(socket, changed, status);
        if (outcome != Outcome::Again) {
            return outcome;
        }
        changed = false;
    }
    Log::error("NetlinkReachabilitySource: the routes keep changing while being read");
    return Outcome::Failed;
}

}  // namespace

NetlinkReachabilitySource::~NetlinkReachabilitySource() {
    stop();
}

bool NetlinkReachabilitySource::start(Report report) {
    if (watch_.isActive()) {
        return true;
    }
    // Subscribed before the first reading, so a change made while it runs is seen afterwards.
    if (!openRouteSocket(kEventGroups, socket_, portId_)) {
        return false;
    }
    RouteSocket socket;
    socket.fd = socket_;
    socket.portId = portId_;
    bool changedDuringStart = false;
    lastStatus_ = ReachabilityStatus::Unknown;
    if (readStatusPatiently(socket, changedDuringStart, lastStatus_) != Outcome::Done) {
        closeDescriptors();
        return false;
    }
    watch_ = loop_.watch(socket_, FdEvents::Readable, [this](FdEvents) { readEvents(false); });
    if (!watch_.isActive()) {
        closeDescriptors();
        return false;
    }
    report_ = std::move(report);
    report_(lastStatus_);
    if (changedDuringStart) {
        readEvents(true);  // events seen while reading lead to another reading
    }
    return true;
}

void NetlinkReachabilitySource::stop() {
    watch_.cancel();
    closeDescriptors();
    report_ = nullptr;
}

void NetlinkReachabilitySource::readEvents(bool changed) {
    RouteSocket socket;
    socket.fd = socket_;
    socket.portId = portId_;
    if (drain(socket, changed) == Outcome::Failed) {
        Log::error("NetlinkReachabilitySource: stopped watching the network");
        watch_.cancel();
        return;
    }
    // Events seen while reading lead straight to another reading.
    while (changed) {
        changed = false;
        ReachabilityStatus status = lastStatus_;
        if (readStatusPatiently(socket, changed, status) != Outcome::Done) {
            Log::error("NetlinkReachabilitySource: stopped watching the network");
            watch_.cancel();
            return;
        }
        if (status != lastStatus_) {
            lastStatus_ = status;
            report_(status);
        }
    }
}

ReachabilityStatus NetlinkReachabilitySource::probe() {
    RouteSocket socket;
    if (!openRouteSocket(0, socket.fd, socket.portId)) {
        return ReachabilityStatus::Unknown;
    }
    socket.timeoutMilliseconds = kProbeTimeoutMilliseconds;
    bool changed = false;
    ReachabilityStatus status = ReachabilityStatus::Unknown;
    if (readStatusPatiently(socket, changed, status) != Outcome::Done) {
        status = ReachabilityStatus::Unknown;
    }
    ::close(socket.fd);
    return status;
}

void NetlinkReachabilitySource::closeDescriptors() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

}  // namespace platform
