#include "tools/demo-server/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tools/demo-server/HttpRequestParser.h"

namespace marlevo::demo {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kListenTag = 0;
constexpr std::uint64_t kWakeTag = 1;
constexpr std::size_t kReadSize = 16 * 1024;
// A streamed body goes out in pieces of this size at most, and at most so many in a row before the
// other connections have their turn.
constexpr std::uint64_t kPieceSize = 64 * 1024;
constexpr int kPiecesAtOnce = 16;
constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
// After a last reply, what the client still sends is read and dropped for a while before the
// socket closes: closing over unread bytes resets the connection, and the client could lose the
// reply (a 413 sent while the refused body still arrives).
constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kMaxLingerBytes = 1024 * 1024;
// A connection over the limits holds a descriptor only while it is refused.
constexpr std::size_t kRefusingFiles = 1;
// What is read of a refused connection's request before it is closed.
constexpr int kRefusedReads = 4;
// Descriptors kept for everything but connections: the database, the data files, the threads'.
constexpr std::size_t kReservedFiles = 64;

// The listen backlog: the system's own limit, so a burst of clients waits in the kernel's queue
// instead of being refused.
int systemBacklog() {
    std::ifstream file("/proc/sys/net/core/somaxconn");
    int value = 0;
    if (file >> value && value > 0) {
        return value;
    }
    return SOMAXCONN;
}

std::string addressText(const sockaddr_storage& address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) {
            inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
        } else {
            inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        }
    }
    return text;
}

// A short reply the event thread sends itself, closing the connection after it.
std::string plainReply(int status) {
    HttpResponse response;
    response.status = status;
    response.setContent(std::string(HttpResponse::reason(status)) + "\n", "text/plain;charset=UTF-8");
    return response.serialize(false, true);
}

// "bytes=first-last", "bytes=first-" or "bytes=-suffix" of a body of that size; one range only.
// false when the header is not a single byte range (the whole body is sent then); the range is
// empty (first > last) when it cannot be satisfied.
bool parseRange(const std::string& header, std::uint64_t size, std::uint64_t& first, std::uint64_t& last) {
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0 || header.find(',') != std::string::npos) {
        return false;
    }
    const std::string bounds = header.substr(prefix.size());
    const std::size_t dash = bounds.find('-');
    if (dash == std::string::npos) {
        return false;
    }
    const std::string from = bounds.substr(0, dash);
    const std::string to = bounds.substr(dash + 1);
    auto digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 18 &&
               text.find_first_not_of("0123456789") == std::string::npos;
    };
    if ((!from.empty() && !digits(from)) || (!to.empty() && !digits(to)) || (from.empty() && to.empty())) {
        return false;
    }
    if (from.empty()) {
        const std::uint64_t suffix = std::stoull(to);
        if (suffix == 0 || size == 0) {
            first = 1;
            last = 0;
            return true;
        }
        first = suffix >= size ? 0 : size - suffix;
        last = size - 1;
        return true;
    }
    first = std::stoull(from);
    last = to.empty() ? size - 1 : std::min<std::uint64_t>(std::stoull(to), size - 1);
    if (first >= size || (!to.empty() && std::stoull(to) < first)) {
        first = 1;
        last = 0;
    }
    return true;
}

// Whether a Range sent with this If-Range still stands: the tag is a strong one equal to the
// reply's ETag, or the date is the reply's Last-Modified. A weak tag never does; no If-Range
// always does.
bool rangeStillStands(const std::string& ifRange, const HttpResponse& response) {
    if (ifRange.empty()) {
        return true;
    }
    if (ifRange.front() == '"') {
        return ifRange == response.header("ETag");
    }
    if (ifRange.rfind("W/", 0) == 0) {
        return false;
    }
    const std::string modified = response.header("Last-Modified");
    return !modified.empty() && ifRange == modified;
}

void applyRange(const HttpRequest& request, HttpResponse& response) {
    if (response.status != 200 || (request.method != "GET" && request.method != "HEAD")) {
        return;
    }
    response.headers.emplace_back("Accept-Ranges", "bytes");
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    const std::uint64_t size = response.stream ? response.stream->length : response.body.size();
    const std::string range = request.header("range");
    if (range.empty() || !rangeStillStands(request.header("if-range"), response) ||
        !parseRange(range, size, first, last)) {
        return;
    }
    if (first > last) {
        response.status = 416;
        response.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        response.body.clear();
        response.stream.reset();
        return;
    }
    response.status = 206;
    response.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                       std::to_string(last) + "/" + std::to_string(size));
    if (response.stream) {
        response.stream->offset += first;
        response.stream->length = last - first + 1;
    } else {
        response.body = response.body.substr(first, last - first + 1);
    }
}

}  // namespace

struct HttpServer::Impl {
    struct Route {
        std::string method;
        std::string pattern;
        Handler handler;

        // The whole path, or with a trailing "*" one non-empty segment after the prefix.
        bool matches(const std::string& path, std::vector<std::string>& segments) const {
            if (pattern.empty() || pattern.back() != '*') {
                return path == pattern;
            }
            const std::size_t prefix = pattern.size() - 1;
            if (path.size() <= prefix || path.compare(0, prefix, pattern, 0, prefix) != 0 ||
                path.find('/', prefix) != std::string::npos) {
                return false;
            }
            segments = {path.substr(prefix)};
            return true;
        }
    };

    enum class Phase { Idle, Reading, Handling, Writing, Closing };

    struct Connection {
        Connection(std::uint64_t connectionId, int socket, std::string peer, const HttpLimits& limits)
            : id(connectionId), fd(socket), address(std::move(peer)), parser(limits) {}
        std::uint64_t id;
        int fd;
        std::string address;
        std::string input;
        HttpRequestParser parser;
        Phase phase = Phase::Idle;
        std::string output;
        std::size_t written = 0;
        bool closeAfterWrite = false;
        std::size_t dropped = 0;  // bytes read and dropped while closing
        Clock::time_point deadline{};
        bool hasDeadline = false;
        // A body made as it goes out: how much of it went, since when, and whether it waits (its
        // deadline then is when it goes on, not a time-out).
        std::optional<HttpResponse::Stream> stream;
        std::uint64_t streamed = 0;
        Clock::time_point streamStart{};
        bool paused = false;
    };

    struct Job {
        std::uint64_t connection;
        HttpRequest request;
    };

    struct Completion {
        std::uint64_t connection;
        std::string bytes;
        bool keepAlive;
        std::optional<HttpResponse::Stream> stream;
    };

    HttpLimits limits;
    std::vector<Route> routes;
    Handler errorHandler;

    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    std::thread eventThread;
    std::vector<std::thread> workers;
    std::atomic<bool> stopping{false};

    std::mutex jobsMutex;
    std::condition_variable jobsReady;
    std::deque<Job> jobs;
    bool jobsClosed = false;

    std::mutex completionsMutex;
    std::vector<Completion> completions;

    // Touched by the event thread only.
    std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections;
    std::unordered_map<std::string, std::size_t> perAddress;
    std::size_t held = 0;  // connections counted in perAddress
    std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines;
    std::uint64_t nextId = 2;

    explicit Impl(HttpLimits givenLimits) : limits(givenLimits) {}

    ~Impl() {
        for (int fd : {listenFd, epollFd, wakeFd}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }

    // ---- workers

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(jobsMutex);
                jobsReady.wait(lock, [&] { return jobsClosed || !jobs.empty(); });
                if (jobs.empty()) {
                    return;
                }
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            const bool keepAlive = job.request.keepsAlive();
            HttpResponse response = answer(job.request);
            const bool withBody = job.request.method != "HEAD";
            Completion done{job.connection, response.serialize(keepAlive, withBody), keepAlive,
                            withBody ? std::move(response.stream) : std::nullopt};
            {
                std::lock_guard lock(completionsMutex);
                completions.push_back(std::move(done));
            }
            wake();
        }
    }

    HttpResponse answer(HttpRequest& request) {
        HttpResponse response;
        const std::string method = request.method == "HEAD" ? "GET" : request.method;
        const Route* route = nullptr;
        for (const Route& candidate : routes) {
            if (candidate.method == method && candidate.matches(request.path, request.matches)) {
                route = &candidate;
                break;
            }
        }
        try {
            if (route == nullptr) {
                response.status = 404;
            } else {
                route->handler(request, response);
            }
            if (response.status >= 400 && response.body.empty() && errorHandler) {
                errorHandler(request, response);
            }
        } catch (const std::exception& error) {
            std::cerr << "demo server: " << request.method << " " << request.path
                      << " failed: " << error.what() << "\n";
            response = HttpResponse();
            response.status = 500;
            response.setContent("Internal Server Error\n", "text/plain;charset=UTF-8");
        }
        applyRange(request, response);
        return response;
    }

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wakeFd, &one, sizeof one);
    }

    // ---- the event thread

    void run() {
        std::vector<epoll_event> events(256);
        while (!stopping) {
            int timeout = -1;
            if (!deadlines.empty()) {
                const auto wait = deadlines.begin()->first - Clock::now();
                timeout = static_cast<int>(
                    std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
            }
            const int count = epoll_wait(epollFd, events.data(), static_cast<int>(events.size()), timeout);
            if (count < 0 && errno != EINTR) {
                std::cerr << "demo server: epoll_wait failed: " << std::strerror(errno) << "\n";
                break;
            }
            for (int i = 0; i < count; ++i) {
                const std::uint64_t tag = events[i].data.u64;
                if (tag == kListenTag) {
                    acceptAll();
                } else if (tag == kWakeTag) {
                    std::uint64_t value = 0;
                    [[maybe_unused]] const auto got = read(wakeFd, &value, sizeof value);
                    deliverCompletions();
                } else {
                    onEvent(tag, events[i].events);
                }
            }
            expireDeadlines();
        }
        while (!connections.empty()) {
            closeConnection(*connections.begin()->second);
        }
    }

    void acceptAll() {
        for (;;) {
            sockaddr_storage address{};
            socklen_t length = sizeof address;
            const int fd = accept4(listenFd, reinterpret_cast<sockaddr*>(&address), &length,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) {
                    continue;
                }
                return;  // EAGAIN, or out of descriptors: the rest wait in the backlog
            }
            std::string client = addressText(address);
            const auto found = perAddress.find(client);
            const std::size_t holds = found == perAddress.end() ? 0 : found->second;
            const std::size_t reserved = limits.maxConnections * limits.reservedPercent / 100;
            const bool refused = held >= limits.maxConnections || holds >= limits.maxConnectionsPerAddress ||
                                 (held + reserved >= limits.maxConnections && holds >= limits.fewConnections);
            if (refused) {
                // Told why and closed at once: a refused connection holds nothing, so clients that
                // keep coming back over their limit cannot fill the server for anyone else.
                refuse(fd);
                continue;
            }
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            const std::uint64_t id = nextId++;
            auto connection = std::make_unique<Connection>(id, fd, client, limits);
            epoll_event event{};
            event.events = EPOLLIN | EPOLLRDHUP;
            event.data.u64 = id;
            if (epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
                close(fd);
                continue;
            }
            ++perAddress[client];
            ++held;
            setDeadline(*connection, Clock::now() + limits.idleTimeout);
            connections.emplace(id, std::move(connection));
        }
    }

    // A 503 on a connection over the limits, in the one write the socket takes without waiting,
    // then closed. What the client sent already is read first: closing over unread bytes would reset
    // the connection, and the client could lose the reply.
    static void refuse(int fd) {
        char buffer[kReadSize];
        for (int i = 0; i < kRefusedReads && recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0; ++i) {
        }
        const std::string reply = plainReply(503);
        [[maybe_unused]] const auto sent = send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        shutdown(fd, SHUT_WR);
        close(fd);
    }

    Connection* find(std::uint64_t id) {
        const auto found = connections.find(id);
        return found == connections.end() ? nullptr : found->second.get();
    }

    void setDeadline(Connection& connection, Clock::time_point when) {
        clearDeadline(connection);
        connection.deadline = when;
        connection.hasDeadline = true;
        deadlines.emplace(when, connection.id);
    }

    void clearDeadline(Connection& connection) {
        if (connection.hasDeadline) {
            deadlines.erase({connection.deadline, connection.id});
            connection.hasDeadline = false;
        }
    }

    void watch(Connection& connection, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = connection.id;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, connection.fd, &event);
    }

    void closeConnection(Connection& connection) {
        const std::uint64_t id = connection.id;  // the connection goes with the erase below
        clearDeadline(connection);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, connection.fd, nullptr);
        close(connection.fd);
        const auto count = perAddress.find(connection.address);
        if (count != perAddress.end()) {
            --held;
            if (--count->second == 0) {
                perAddress.erase(count);
            }
        }
        connections.erase(id);
    }

    void expireDeadlines() {
        const auto now = Clock::now();
        while (!deadlines.empty() && deadlines.begin()->first <= now) {
            Connection* connection = find(deadlines.begin()->second);
            if (connection == nullptr) {
                deadlines.erase(deadlines.begin());
                continue;
            }
            if (connection->paused) {
                // A paced body whose next piece is due.
                clearDeadline(*connection);
                connection->paused = false;
                flush(*connection);
                continue;
            }
            if (connection->phase == Phase::Reading) {
                // Too slow to send its request: told so, if it listens, and dropped.
                const std::string late = plainReply(408);
                [[maybe_unused]] const auto sent =
                    send(connection->fd, late.data(), late.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            closeConnection(*connection);
        }
    }

    void onEvent(std::uint64_t id, std::uint32_t events) {
        Connection* connection = find(id);
        if (connection == nullptr) {
            return;
        }
        if (connection->phase == Phase::Handling) {
            // Only a broken connection is reported while its reply is made: nobody waits for it.
            if ((events & (EPOLLERR | EPOLLHUP)) != 0) {
                closeConnection(*connection);
            }
            return;
        }
        if (connection->phase == Phase::Closing) {
            drop(*connection);
            return;
        }
        if (connection->phase == Phase::Writing) {
            if ((events & (EPOLLERR | EPOLLHUP)) != 0) {
                closeConnection(*connection);
            } else if ((events & EPOLLOUT) != 0) {
                flush(*connection);
            }
            return;
        }
        if ((events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0) {
            readFrom(*connection);
        }
    }

    void readFrom(Connection& connection) {
        char buffer[kReadSize];
        const ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
        if (got == 0) {
            closeConnection(connection);
            return;
        }
        if (got < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                closeConnection(connection);
            }
            return;
        }
        connection.input.append(buffer, static_cast<std::size_t>(got));
        parse(connection);
    }

    // Reads what the input holds; a whole request goes to the workers.
    void parse(Connection& connection) {
        const auto status = connection.parser.feed(connection.input);
        if (status == HttpRequestParser::Status::Failed) {
            const std::string refusal = plainReply(connection.parser.failure());
            connection.input.clear();
            startWriting(connection, refusal, false);
            return;
        }
        if (connection.parser.takeContinue()) {
            [[maybe_unused]] const auto sent =
                send(connection.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (status == HttpRequestParser::Status::Done) {
            HttpRequest request = connection.parser.take();
            request.remoteAddress = connection.address;
            connection.phase = Phase::Handling;
            clearDeadline(connection);
            watch(connection, 0);
            {
                std::lock_guard lock(jobsMutex);
                jobs.push_back({connection.id, std::move(request)});
            }
            jobsReady.notify_one();
            return;
        }
        if (connection.parser.started() && connection.phase == Phase::Idle) {
            connection.phase = Phase::Reading;
            setDeadline(connection, Clock::now() + limits.requestTimeout);
        }
    }

    void drop(Connection& connection) {
        char buffer[kReadSize];
        const ssize_t got = recv(connection.fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            connection.dropped += static_cast<std::size_t>(got);
        }
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) ||
            connection.dropped > kMaxLingerBytes) {
            closeConnection(connection);
        }
    }

    void deliverCompletions() {
        std::vector<Completion> done;
        {
            std::lock_guard lock(completionsMutex);
            done.swap(completions);
        }
        for (Completion& completion : done) {
            Connection* connection = find(completion.connection);
            if (connection != nullptr) {
                startWriting(*connection, std::move(completion.bytes), completion.keepAlive,
                             std::move(completion.stream));
            }
        }
    }

    void startWriting(Connection& connection, std::string bytes, bool keepAlive,
                      std::optional<HttpResponse::Stream> stream = std::nullopt) {
        connection.output = std::move(bytes);
        connection.written = 0;
        connection.closeAfterWrite = !keepAlive;
        connection.phase = Phase::Writing;
        connection.stream = std::move(stream);
        connection.streamed = 0;
        connection.streamStart = Clock::now();
        flush(connection);
    }

    // Writes what the output holds and, for a streamed body, piece after piece; returns when the
    // socket takes no more (watched for room), when a paced body waits for its time, after
    // kPiecesAtOnce pieces (the others' turn) or at the end of the reply.
    void flush(Connection& connection) {
        connection.paused = false;  // set again below when it waits once more
        for (int pieces = 0;; ++pieces) {
            while (connection.written < connection.output.size()) {
                const ssize_t sent = send(connection.fd, connection.output.data() + connection.written,
                                          connection.output.size() - connection.written, MSG_NOSIGNAL);
                if (sent < 0) {
                    if (errno == EINTR) {
                        continue;
                    }
                    if (errno == EAGAIN || errno == EWOULDBLOCK) {
                        watch(connection, EPOLLOUT);
                        setDeadline(connection, Clock::now() + limits.writeTimeout);
                        return;
                    }
                    closeConnection(connection);
                    return;
                }
                connection.written += static_cast<std::size_t>(sent);
            }
            if (!connection.stream || connection.streamed == connection.stream->length) {
                break;
            }
            if (pieces == kPiecesAtOnce) {
                watch(connection, EPOLLOUT);
                setDeadline(connection, Clock::now() + limits.writeTimeout);
                return;
            }
            if (!nextPiece(connection)) {
                return;
            }
        }
        connection.stream.reset();
        if (connection.closeAfterWrite) {
            shutdown(connection.fd, SHUT_WR);
            connection.phase = Phase::Closing;
            connection.input.clear();
            watch(connection, EPOLLIN | EPOLLRDHUP);
            setDeadline(connection, Clock::now() + kLinger);
            return;
        }
        connection.output = std::string();  // an idle connection keeps no reply's buffer
        connection.written = 0;
        connection.phase = Phase::Idle;
        watch(connection, EPOLLIN | EPOLLRDHUP);
        setDeadline(connection, Clock::now() + limits.idleTimeout);
        if (!connection.input.empty()) {
            // A request sent right behind the last one.
            parse(connection);
        }
    }

    // Puts the stream's next piece in the output; false, with a wake-up set, when a paced body is
    // ahead of its rate.
    bool nextPiece(Connection& connection) {
        const HttpResponse::Stream& stream = *connection.stream;
        std::uint64_t piece = kPieceSize;
        if (stream.bytesPerSecond > 0) {
            // Small pieces at a low rate, so that it flows evenly.
            piece = std::clamp<std::uint64_t>(static_cast<std::uint64_t>(stream.bytesPerSecond / 20), 1,
                                              kPieceSize);
            const auto due = connection.streamStart +
                             std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(connection.streamed) / stream.bytesPerSecond));
            if (Clock::now() < due) {
                watch(connection, 0);
                setDeadline(connection, due);
                connection.paused = true;
                return false;
            }
        }
        piece = std::min(piece, stream.length - connection.streamed);
        connection.output.resize(static_cast<std::size_t>(piece));
        stream.fill(stream.offset + connection.streamed, connection.output);
        connection.written = 0;
        connection.streamed += piece;
        return true;
    }
};

HttpServer::HttpServer(HttpLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer() {
    stop();
}

void HttpServer::get(const std::string& pattern, Handler handler) {
    impl_->routes.push_back({"GET", pattern, std::move(handler)});
}

void HttpServer::post(const std::string& pattern, Handler handler) {
    impl_->routes.push_back({"POST", pattern, std::move(handler)});
}

void HttpServer::setErrorHandler(Handler handler) {
    impl_->errorHandler = std::move(handler);
}

int HttpServer::listen(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const std::string failure = "cannot listen on " + host + ":" + service;
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
        throw std::runtime_error(failure + ": unknown address");
    }
    const int fd =
        socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, found->ai_protocol);
    const int on = 1;
    const bool bound = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
                       bind(fd, found->ai_addr, found->ai_addrlen) == 0 && ::listen(fd, systemBacklog()) == 0;
    const int error = errno;
    freeaddrinfo(found);
    if (!bound) {
        if (fd >= 0) {
            close(fd);
        }
        throw std::runtime_error(failure + ": " + std::strerror(error));
    }
    impl_->listenFd = fd;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port);
}

void HttpServer::start() {
    Impl& impl = *impl_;
    if (impl.eventThread.joinable() || impl.listenFd < 0) {
        return;
    }
    impl.epollFd = epoll_create1(EPOLL_CLOEXEC);
    impl.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (impl.epollFd < 0 || impl.wakeFd < 0) {
        throw std::runtime_error(std::string("cannot watch connections: ") + std::strerror(errno));
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kListenTag;
    epoll_ctl(impl.epollFd, EPOLL_CTL_ADD, impl.listenFd, &event);
    event.data.u64 = kWakeTag;
    epoll_ctl(impl.epollFd, EPOLL_CTL_ADD, impl.wakeFd, &event);

    // Never more connections than descriptors: an accept that fails for want of one would leave
    // the listening socket ready and the event thread spinning on it.
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
        const std::size_t room =
            files.rlim_cur > kReservedFiles + kRefusingFiles
                ? static_cast<std::size_t>(files.rlim_cur) - kReservedFiles - kRefusingFiles
                : 1;
        impl.limits.maxConnections = std::min(impl.limits.maxConnections, room);
    }
    const unsigned workers =
        (impl.limits.workers != 0 ? impl.limits.workers : std::max(8u, std::thread::hardware_concurrency())) +
        impl.limits.waitingWorkers;
    for (unsigned i = 0; i < workers; ++i) {
        impl.workers.emplace_back([&impl] { impl.work(); });
    }
    impl.eventThread = std::thread([&impl] { impl.run(); });
}

void HttpServer::stop() {
    Impl& impl = *impl_;
    if (impl.eventThread.joinable()) {
        impl.stopping = true;
        impl.wake();
        impl.eventThread.join();
    }
    {
        std::lock_guard lock(impl.jobsMutex);
        impl.jobsClosed = true;
        impl.jobs.clear();
    }
    impl.jobsReady.notify_all();
    for (std::thread& worker : impl.workers) {
        worker.join();
    }
    impl.workers.clear();
    if (impl.listenFd >= 0) {
        close(impl.listenFd);
        impl.listenFd = -1;
    }
}

}  // namespace marlevo::demo
