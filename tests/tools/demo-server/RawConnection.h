#pragma once

#include <string>

namespace demotest {

// One HTTP reply read off a raw connection.
struct WireReply {
    int status = 0;  // 0: the connection ended before a whole reply
    std::string head;
    std::string body;

    // The value of a header (name in any case); "" when absent.
    std::string header(const std::string& name) const;
};

// A plain TCP connection to 127.0.0.1, for what an ordinary HTTP client never sends: partial,
// slow, oversized or malformed requests. Reads wait at most `patience` seconds, a bound for a
// broken server, not a timing under test.
class RawConnection {
public:
    explicit RawConnection(int port, double patience = 30);
    // From a source address of its own (any of 127.0.0.0/8 is this host's), as another client.
    RawConnection(int port, const std::string& source, double patience = 30);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Sends all of it; false when the server has closed or reset the connection.
    bool send(const std::string& bytes);
    // The next whole reply (framed by Content-Length).
    WireReply readReply();
    // Reads until the server closes the connection; true when it did within the patience. What
    // arrived meanwhile is kept in received().
    bool waitUntilClosed();
    // Whether the server has closed the connection already (looks without waiting).
    bool closedByServer();
    const std::string& received() const { return received_; }

private:
    // Reads once, waiting at most the patience; false at the end of the connection or on time-out.
    bool readMore(int timeoutMs);

    int fd_ = -1;
    double patience_;
    bool ended_ = false;
    std::string buffer_;
    std::string received_;
};

// A request for the update check ("MT1002") with the signature, as the client sends it.
std::string updateCheckRequest(const std::string& signature, const std::string& host = "127.0.0.1");

}  // namespace demotest
