#pragma once

#include <chrono>
#include <cstddef>

namespace marlevo::demo {

// What one client may take of the server's HTTP side. Requests are read by one event thread, so a
// slow or idle connection holds a socket and its buffers, never a worker; these bound how many
// such connections there are, how much each may buffer and how long each may take.
struct HttpLimits {
    // The request line and the headers together (trailers of a chunked body count too).
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxHeaderCount = 100;
    // A request body, declared or chunked, as it is read.
    std::size_t maxBodyBytes = 64 * 1024;
    // From the first byte of a request to its last.
    std::chrono::milliseconds requestTimeout{5000};
    // A kept-alive (or new) connection waiting for its next request.
    std::chrono::milliseconds idleTimeout{5000};
    // A reply the client does not read: this long without progress.
    std::chrono::milliseconds writeTimeout{10000};
    std::size_t maxConnections = 2048;
    std::size_t maxConnectionsPerAddress = 64;
    // The last reservedPercent of maxConnections are kept for addresses that hold fewer than
    // fewConnections: a few addresses holding their whole share cannot shut everyone else out.
    std::size_t reservedPercent = 25;
    std::size_t fewConnections = 8;
    // Threads that run handlers; 0: the number of cores, at least 8.
    unsigned workers = 0;
    // Threads more, for the handlers that may wait on something of their own (a bounded queue):
    // however many of them wait, the others keep the workers above.
    unsigned waitingWorkers = 0;
};

}  // namespace marlevo::demo
