/*
 * Opens a TCP socket to the loopback port, from a chosen local address if given, and frames HTTP
 * replies by hand. Every byte read is appended to two buffers. buffer_ holds what readReply has
 * not yet returned; each call cuts one reply off its front. received_ keeps everything ever read,
 * for callers that inspect what a closing server sent. The end-of-connection flag set by readMore
 * never resets, so after the peer closes, every reader answers from what is already buffered.
 */
#include "tests/tools/demo-server/RawConnection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace demotest {

namespace {

// Works on ASCII only, byte for byte, so the copy keeps its length and offsets found in it apply
// to the original.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

}  // namespace

std::string WireReply::header(const std::string& name) const {
    const std::string lowerHead = lower(head);
    // Matching after "\r\n" skips the status line and keeps a name from matching the tail of a
    // longer one: "Length" does not match "Content-Length". head keeps its last "\r\n", so the
    // final header is found and terminated like the others.
    const std::size_t at = lowerHead.find("\r\n" + lower(name) + ":");
    if (at == std::string::npos) {
        return "";
    }
    // at + 3 + name.size() steps over the "\r\n", the name and the colon. For "\r\nContent-Length:
    // 5" it lands on the space, which is then skipped.
    const std::size_t start = head.find_first_not_of(' ', at + 3 + name.size());
    const std::size_t end = head.find("\r\n", start);
    return head.substr(start, end - start);
}

RawConnection::RawConnection(int port, double patience) : RawConnection(port, "127.0.0.1", patience) {}

RawConnection::RawConnection(int port, const std::string& source, double patience) : patience_(patience) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    const int on = 1;  // the port is picked at connect(), as without the bind
    if (fd_ >= 0) {
        setsockopt(fd_, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    }
    // The zero port in from lets connect() choose one. A bad source address or a failed bind
    // leaves fd_ at -1, which connected() reports.
    if (fd_ >= 0 && (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
                     bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)) {
        close(fd_);
        fd_ = -1;
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed peer
// into an error return instead of a SIGPIPE that would end the test process.
bool RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// A time-out returns false without setting ended_, so a later read may still succeed. Only an
// orderly close (0 bytes) or an error marks the end, and that mark stays.
bool RawConnection::readMore(int timeoutMs) {
    if (ended_) {
        return false;
    }
    pollfd watched{fd_, POLLIN, 0};
    if (poll(&watched, 1, timeoutMs) <= 0) {
        return false;
    }
    char chunk[16384];
    const ssize_t count = recv(fd_, chunk, sizeof chunk, 0);
    if (count <= 0) {
        ended_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(count));
    received_.append(chunk, static_cast<std::size_t>(count));
    return true;
}

WireReply RawConnection::readReply() {
    // patience is in seconds (30 gives 30000 ms), and the limit applies to each read, not to the
    // whole reply.
    const int timeoutMs = static_cast<int>(patience_ * 1000);
    std::size_t headEnd = buffer_.find("\r\n\r\n");
    while (headEnd == std::string::npos) {
        if (!readMore(timeoutMs)) {
            return {};
        }
        headEnd = buffer_.find("\r\n\r\n");
    }
    WireReply reply;
    // Keeps the last header's "\r\n" for header(). The body starts 4 bytes past headEnd: for
    // "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokX" the body is "ok", and "X" stays buffered
    // for the next reply.
    reply.head = buffer_.substr(0, headEnd + 2);
    const std::string length = reply.header("Content-Length");
    // With no Content-Length the body is taken as empty.
    const std::size_t size = length.empty() ? 0 : std::stoul(length);
    while (buffer_.size() < headEnd + 4 + size) {
        if (!readMore(timeoutMs)) {
            return {};
        }
    }
    reply.body = buffer_.substr(headEnd + 4, size);
    buffer_.erase(0, headEnd + 4 + size);
    // The status is read from characters 9 to 11 only when the head starts with an HTTP/1.1 status
    // line; otherwise it stays 0.
    if (reply.head.rfind("HTTP/1.1 ", 0) == 0) {
        reply.status = std::stoi(reply.head.substr(9, 3));
    }
    return reply;
}

// Each read may wait the full patience, so data trickling in can stretch the total wait. Returns
// true only when the server closed, not on a quiet spell.
bool RawConnection::waitUntilClosed() {
    const int timeoutMs = static_cast<int>(patience_ * 1000);
    while (readMore(timeoutMs)) {
    }
    return ended_;
}

// A zero time-out drains only what has already arrived, never waiting.
bool RawConnection::closedByServer() {
    while (readMore(0)) {
    }
    return ended_;
}

// Content-Length is counted from the body's bytes, so the request is framed correctly for any
// signature.
std::string updateCheckRequest(const std::string& signature, const std::string& host) {
    const std::string body = "ADAPTER=MT1002&SIGNATURE=" + signature + "&TYPE=B&VERSION=1.0.0";
    return "POST /mobile/common HTTP/1.1\r\nHost: " + host +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace demotest
