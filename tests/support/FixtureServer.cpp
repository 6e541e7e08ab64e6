#include "tests/support/FixtureServer.h"

#include <httplib.h>

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

constexpr std::size_t kServerThreads = 16;  // more than any client should use at once
// The form field whose value selects replies scripted for one adapter before those for the path
// alone.
constexpr const char* kAdapterField = "ADAPTER";

// Routes are stored with a leading slash because httplib's request.path has one: "svc/general"
// becomes "/svc/general"; "" becomes "/".
std::string withLeadingSlash(std::string_view path) {
    std::string out(path);
    if (out.empty() || out.front() != '/') {
        out.insert(out.begin(), '/');
    }
    return out;
}

// The four-iterator std::equal also compares lengths, so "ETag" and "ETags" differ.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// -1 marks a character that is not a hex digit; formDecode uses it to leave a bad "%" escape
// alone.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Form decoding: "+" is a space, "%XX" a byte; a "%" without two hex digits stays as it is.
std::string formDecode(std::string_view text) {
    // Example: "a+b%2Fc%4" decodes to "a b/c%4"; the last "%" lacks two digits and is copied as it
    // is.
    std::string out;
    // The escape needs i + 2 to be a valid index, so a "%" one or two characters from the end
    // stays literal.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Example: "a=1&&b&a=2" gives {a: "2", b: ""}: empty pairs are skipped, a name without "=" gets
// "", and a later duplicate overwrites the earlier one.
std::map<std::string, std::string> formFields(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        // find returns npos for the last pair; the min turns that into the rest of the body.
        const std::size_t end = std::min(body.find('&'), body.size());
        const std::string_view pair = body.substr(0, end);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) {
                fields[formDecode(pair)] = "";
            } else {
                fields[formDecode(pair.substr(0, equals))] = formDecode(pair.substr(equals + 1));
            }
        }
        // The min keeps remove_prefix within the body when there is no "&" left, which ends the
        // loop.
        body.remove_prefix(std::min(end + 1, body.size()));
    }
    return fields;
}

// Key of the scripted replies; the defaulted ordering lets it key std::map, and a route without an
// adapter is a different key from one with any adapter.
struct Route {
    std::string path;
    std::optional<std::string> adapter;
    auto operator<=>(const Route&) const = default;
};

}  // namespace

// Shared-owned so that Flight objects and content providers outliving a handle() call keep the
// mutex, counters and served bytes alive.
struct FixtureServer::Impl : std::enable_shared_from_this<Impl> {
    struct Served {
        std::shared_ptr<const std::string> bytes;
        FixtureFileOptions options;
    };

    // A request in flight; it lands once, at the latest when the last copy goes.
    struct Flight {
        explicit Flight(std::shared_ptr<Impl> server) : impl(std::move(server)) {}
        ~Flight() { land(); }
        void land() {
            if (!landed.exchange(true)) {
                impl->leave();
            }
        }
        std::shared_ptr<Impl> impl;
        std::atomic<bool> landed{false};
    };

    httplib::Server server;
    std::thread thread;
    std::atomic<bool> ended{false};  // the server thread's listening has returned
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    bool holding = false;
    std::size_t permits = 0;       // held requests that may be answered anyway
    std::size_t chunkPermits = 0;  // chunks of chunkByChunk bodies that may go
    std::map<Route, std::deque<FixtureReply>> queued;
    std::map<Route, FixtureReply> repeating;
    // The reply for a path that nothing queued, repeating or served matches, until setDefaultReply
    // replaces it.
    FixtureReply defaultReply{404, "text/html"};
    std::map<std::string, Served> served;
    // Every request in arrival order, including those later answered 503 while stopping.
    std::vector<RecordedRequest> record;
    std::size_t inFlight = 0;
    // The highest inFlight has reached since the server started; it is never lowered.
    std::size_t peak = 0;

    // Notifies so that waitForInFlight and the RunLoop waits see requests finishing.
    void leave() {
        {
            std::lock_guard lock(mutex);
            --inFlight;
        }
        changed.notify_all();
    }

    // Waits the given seconds, or less when the server stops; false when it stops.
    bool pause(std::unique_lock<std::mutex>& lock, double seconds) {
        // Negative delays are clamped to zero, so the wait returns at once.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(std::max(seconds, 0.0)));
        // wait_until with a predicate returns the predicate, so this is true only when the full
        // time passed without stopping; the wait releases the mutex meanwhile.
        return !changed.wait_until(lock, until, [&] { return stopping; });
    }

    bool pause(double seconds) {
        std::unique_lock lock(mutex);
        return pause(lock, seconds);
    }

    // Called under the mutex. A queued reply is used once and removed; when the queue for the
    // route is empty, the repeating reply for it, if any, answers every time.
    std::optional<FixtureReply> scripted(const Route& route) {
        if (auto it = queued.find(route); it != queued.end() && !it->second.empty()) {
            FixtureReply reply = std::move(it->second.front());
            it->second.pop_front();
            return reply;
        }
        if (auto it = repeating.find(route); it != repeating.end()) {
            return it->second;
        }
        return std::nullopt;
    }

    void handle(const httplib::Request& request, httplib::Response& response) {
        // Headers are copied into a list so duplicates and their order survive for header() and
        // hasHeader().
        RecordedRequest arrived{request.method, request.target, request.path, {}, request.body, {}};
        for (const auto& header : request.headers) {
            arrived.headers.push_back(header);
        }
        const std::string contentType = request.get_header_value("Content-Type");
        // Parameters after ";" are dropped and the type is compared without case, so
        // "application/x-www-form-urlencoded; charset=UTF-8" is still parsed as a form.
        if (equalsIgnoringCase(contentType.substr(0, contentType.find(';')),
                               "application/x-www-form-urlencoded")) {
            arrived.form = formFields(request.body);
        }
        std::optional<std::string> adapter;
        if (auto it = arrived.form.find(kAdapterField); it != arrived.form.end()) {
            adapter = it->second;
        }

        std::shared_ptr<Flight> flight;  // lands outside the lock (landing takes it)
        std::optional<FixtureReply> reply;
        std::optional<Served> bytes;
        bool stopped = false;
        {
            // Recording, counting and choosing the reply share one lock so waiters never see a
            // request counted without its record.
            std::unique_lock lock(mutex);
            record.push_back(std::move(arrived));
            // Example: two requests held at once and one answered leave inFlight 1 and peak 2.
            peak = std::max(peak, ++inFlight);
            flight = std::make_shared<Flight>(shared_from_this());
            // Wakes waitForRequests and waitForInFlight, which wait on the same condition
            // variable.
            changed.notify_all();

            // Lookup order: the adapter's queued reply, the adapter's repeating reply, the path's
            // queued reply, the path's repeating reply, bytes served at the path, then the
            // default.
            if (adapter) {
                reply = scripted({request.path, adapter});
            }
            if (!reply) {
                reply = scripted({request.path, std::nullopt});
            }
            if (!reply) {
                if (auto it = served.find(request.path); it != served.end()) {
                    bytes = it->second;
                } else {
                    reply = defaultReply;
                }
            }

            // While replies are held, the worker thread blocks here until a permit,
            // releaseReplies() or the destructor; each blocked request occupies one of the
            // kServerThreads workers.
            changed.wait(lock, [&] { return !holding || permits > 0 || stopping; });
            // A permit is used only while holding; permits added while not holding stay until a
            // held request uses them or releaseReplies() clears them.
            if (holding && permits > 0) {
                --permits;
            }
            // The delay runs after the hold and is cut short by stopping; other handlers proceed
            // during it because the wait releases the mutex.
            if (reply && reply->delay > 0) {
                pause(lock, reply->delay);
            }
            stopped = stopping;
        }

        // A request woken by the destructor gets a bare 503 rather than its scripted reply.
        if (stopped) {
            response.status = 503;
        } else if (bytes) {
            serve(request, response, *bytes, flight);
        } else {
            // A scripted reply goes out as scripted: httplib would cut its body to a requested range.
            const_cast<httplib::Request&>(request).ranges.clear();
            answer(response, *reply, flight);
        }
    }

    // Static so it needs no lock; only the flight is captured, by copy, so providers can land it.
    static void answer(httplib::Response& response, const FixtureReply& reply,
                       const std::shared_ptr<Flight>& flight) {
        // Scripted headers are set before the content calls, so a Content-Type among them may be
        // replaced by the media type.
        response.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            response.set_header(name, value);
        }
        if (reply.dropConnection) {
            // Headers go out, then the provider fails before the first body byte: httplib closes.
            response.set_content_provider(std::max<std::size_t>(reply.body.size(), 1), reply.mediaType,
                                          [flight](std::size_t, std::size_t, httplib::DataSink&) {
                                              // Landing first counts the request as finished,
                                              // since the client sees the failure only after the
                                              // connection closes.
                                              flight->land();
                                              return false;
                                          });
        } else if (reply.declaredLength) {
            // Content-Length is the declared length while the whole scripted body is written once;
            // returning false then closes the connection. Example: declared 100 with a 10-byte
            // body leaves the client 90 bytes short.
            response.set_content_provider(
                *reply.declaredLength, reply.mediaType,
                [flight, body = reply.body](std::size_t, std::size_t, httplib::DataSink& sink) {
                    flight->land();
                    sink.write(body.data(), body.size());
                    return false;
                });
        } else if (reply.mediaType.empty()) {
            // httplib adds "text/plain" to a body without a type; an empty header stops it, and
            // clients take an empty type for none.
            response.set_header("Content-Type", "");
            response.body = reply.body;
        } else {
            response.set_content(reply.body, reply.mediaType);
        }
    }

    // Whether a range may be answered: no If-Range, or one naming the validator served.
    static bool ifRangeHolds(const httplib::Request& request, const FixtureFileOptions& options) {
        const std::string ifRange = request.get_header_value("If-Range");
        if (ifRange.empty()) {
            return true;
        }
        std::string validator;
        for (const char* name : {"Last-Modified", "ETag"}) {
            for (const auto& [key, value] : options.headers) {
                if (equalsIgnoringCase(key, name)) {
                    validator = value;
                }
            }
        }
        return !validator.empty() && validator == ifRange;
    }

    // Before a chunk of a chunkByChunk body other than the first: waits for its permit. False when
    // the server stops.
    bool waitForChunk(const FixtureFileOptions& options, std::size_t sent) {
        // The first chunk of every reply goes without a permit; afterwards each call of the
        // provider needs one from releaseChunks().
        if (!options.chunkByChunk || sent == 0) {
            return true;
        }
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return chunkPermits > 0 || stopping; });
        if (stopping) {
            return false;
        }
        --chunkPermits;
        return true;
    }

    void serveChunked(const httplib::Request& request, httplib::Response& response, const Served& bytes,
                      const std::shared_ptr<Flight>& flight, const std::shared_ptr<std::size_t>& sent);

    // Runs outside the mutex: the served bytes are shared and immutable, and options were copied
    // with them.
    void serve(const httplib::Request& request, httplib::Response& response, const Served& bytes,
               const std::shared_ptr<Flight>& flight) {
        const std::size_t size = bytes.bytes->size();
        for (const auto& [name, value] : bytes.options.headers) {
            response.set_header(name, value);
        }
        // Without a length httplib cannot answer ranges, so such bodies, and those whose If-Range
        // does not match, are always sent whole with 200.
        if (bytes.options.ignoreRange || !bytes.options.sendLength || !ifRangeHolds(request, bytes.options)) {
            const_cast<httplib::Request&>(request).ranges.clear();  // httplib then answers 200, whole
        } else if (!request.ranges.empty() && request.ranges.front().first >= 0 &&
                   static_cast<std::size_t>(request.ranges.front().first) >= size) {
            // httplib would answer 206 with an empty body here.
            const_cast<httplib::Request&>(request).ranges.clear();
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        // Shared by the provider's calls, which httplib makes one after another; it counts bytes
        // of this reply, not of the file.
        auto sent = std::make_shared<std::size_t>(0);  // body bytes of this reply so far
        if (bytes.options.chunked) {
            serveChunked(request, response, bytes, flight, sent);
            return;
        }
        // No length: the body ends when the provider calls sink.done() or returns false and the
        // connection closes.
        if (!bytes.options.sendLength) {
            response.set_content_provider(
                bytes.options.mediaType,
                [self = shared_from_this(), bytes, flight, sent](std::size_t, httplib::DataSink& sink) {
                    const FixtureFileOptions& options = bytes.options;
                    const std::size_t total = bytes.bytes->size();
                    // Example endless body of 10 bytes with chunkSize 4: offsets 0, 4, 8 (a 2-byte
                    // chunk), then 0 again, and so on until the write fails or the server stops.
                    const std::size_t at = options.endless && total > 0 ? *sent % total : *sent;
                    const std::size_t chunk =
                        std::min(total - at, std::max<std::size_t>(options.chunkSize, 1));
                    if (!self->waitForChunk(options, *sent) ||
                        (chunk > 0 && !sink.write(bytes.bytes->data() + at, chunk))) {
                        return false;
                    }
                    *sent += chunk;
                    if (options.endless && total > 0) {
                        // Goes on until the client lets go; a server that stops ends it.
                        return self->pause(options.pauseBetweenChunks);
                    }
                    if (*sent == total) {
                        flight->land();
                        sink.done();
                    }
                    return true;
                });
            return;
        }
        // With a length httplib applies any range itself and passes the offset and the bytes still
        // owed.
        response.set_content_provider(
            size, bytes.options.mediaType,
            [self = shared_from_this(), bytes, flight, sent](std::size_t offset, std::size_t length,
                                                             httplib::DataSink& sink) {
                const FixtureFileOptions& options = bytes.options;
                if (!self->waitForChunk(options, *sent)) {
                    return false;
                }
                // cutAfter counts bytes of this reply. Example: cutAfter 5, chunkSize 4: 4 bytes
                // go, then 1 more, then the connection closes.
                std::size_t chunk = std::min(length, std::max<std::size_t>(options.chunkSize, 1));
                if (options.cutAfter && *sent + chunk >= *options.cutAfter) {
                    chunk = *options.cutAfter - std::min(*sent, *options.cutAfter);
                    flight->land();
                    sink.write(bytes.bytes->data() + offset, chunk);
                    return false;  // httplib closes the connection mid-body
                }
                // When the chunk covers everything still owed, the reply is complete.
                if (chunk == length) {
                    flight->land();  // the last bytes: the client may be done before we return
                }
                if (!sink.write(bytes.bytes->data() + offset, chunk)) {
                    return false;
                }
                *sent += chunk;
                // No pause after the last chunk, so the reply is not held open; a pause ended by
                // stopping returns false and closes.
                return options.pauseBetweenChunks <= 0 || chunk == length ||
                       self->pause(options.pauseBetweenChunks);
            });
    }
};

// The chunks are framed here, on a body httplib sends as it is (ended by the close), so that a
// cut can fall inside a chunk.
void FixtureServer::Impl::serveChunked(const httplib::Request& request, httplib::Response& response,
                                       const Served& bytes, const std::shared_ptr<Flight>& flight,
                                       const std::shared_ptr<std::size_t>& sent) {
    // Requires serve() to have rejected a range start at or past the size, so size - 1 below
    // cannot underflow for a range reply.
    const std::size_t size = bytes.bytes->size();
    std::size_t from = 0;
    if (!request.ranges.empty() && request.ranges.front().first >= 0) {
        from = static_cast<std::size_t>(request.ranges.front().first);  // below the size: checked before
        response.status = 206;
        response.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                 std::to_string(size - 1) + "/" + std::to_string(size));
    }
    // Cleared so httplib does not slice the framed bytes as a range; the slicing is done by from.
    const_cast<httplib::Request&>(request).ranges.clear();
    // Set by hand because the provider without a length is sent unframed; the frames below carry
    // the encoding.
    response.set_header("Transfer-Encoding", "chunked");
    response.set_content_provider(bytes.options.mediaType, [self = shared_from_this(), bytes, flight, sent,
                                                            from](std::size_t, httplib::DataSink& sink) {
        const FixtureFileOptions& options = bytes.options;
        // sent counts bytes of the body from the range start, so cutAfter does too.
        const std::string_view body = std::string_view(*bytes.bytes).substr(from);
        // Permits count calls of the provider, not chunks: with chunksPerWrite 3, one permit
        // releases three chunks.
        if (!self->waitForChunk(options, *sent)) {
            return false;
        }
        std::string frames;
        bool cut = false;
        // Example: 10 bytes, chunkSize 4, chunksPerWrite 2: the first write is "4\r\n" + 4 bytes +
        // "\r\n" twice, the second "2\r\n" + 2 bytes + "\r\n0\r\n\r\n".
        for (std::size_t n = 0;
             n < std::max<std::size_t>(options.chunksPerWrite, 1) && *sent < body.size() && !cut; ++n) {
            const std::size_t chunk =
                std::min(body.size() - *sent, std::max<std::size_t>(options.chunkSize, 1));
            char sizeLine[24];
            std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", chunk);
            frames += sizeLine;
            std::size_t take = chunk;
            // A cut leaves the size line promising the whole chunk while fewer bytes follow, and
            // no closing CRLF is added.
            if (options.cutAfter && *sent + chunk >= *options.cutAfter) {
                take = *options.cutAfter - std::min(*sent, *options.cutAfter);
                cut = true;
            }
            frames.append(body.substr(*sent, take));
            *sent += take;
            if (take == chunk) {
                frames += "\r\n";
            }
        }
        // An empty body skips the loop and sends only the terminating "0\r\n\r\n".
        const bool last = !cut && *sent == body.size();
        if (last) {
            frames += "0\r\n\r\n";
        }
        if (cut || last) {
            flight->land();  // the client may be done before we return
        }
        if (!sink.write(frames.data(), frames.size()) || cut) {
            return false;  // httplib closes the connection
        }
        if (last) {
            sink.done();
            return true;
        }
        return options.pauseBetweenChunks <= 0 || self->pause(options.pauseBetweenChunks);
    });
}

// Returns the first matching header without case; "" also for a header present with an empty
// value, which hasHeader tells apart.
std::string RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringCase(key, name)) {
            return value;
        }
    }
    return {};
}

bool RecordedRequest::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return equalsIgnoringCase(header.first, name); });
}

std::string RecordedRequest::field(const std::string& name) const {
    auto it = form.find(name);
    return it == form.end() ? std::string() : it->second;
}

FixtureServer::FixtureServer() : impl_(std::make_shared<Impl>()) {
    httplib::Server& server = impl_->server;
    // One request per connection, so each request opens its own connection and httplib closes it
    // after the reply.
    server.set_keep_alive_max_count(1);
    server.set_tcp_nodelay(true);
    server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // The raw pointer is enough: impl_ outlives the server thread, which the destructor joins.
    const auto handler = [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
        impl->handle(request, response);
    };
    // The ".*" pattern sends every path of these methods to handle(); routing happens there.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);

    // bind_to_any_port returns -1 on failure, so the check catches it.
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) {
        throw std::runtime_error("the fixture server cannot bind a port on 127.0.0.1");
    }
    // The flag lives as long as the server: the thread sets it after this constructor has returned.
    impl_->thread = std::thread([impl = impl_.get()] {
        impl->server.listen_after_bind();
        impl->ended = true;
    });
    // stop() does nothing before the server runs, so wait for it.
    while (!server.is_running() && !impl_->ended) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (impl_->ended) {
        impl_->thread.join();
        throw std::runtime_error("the fixture server stopped at once");
    }
}

// Stopping is set and notified first so handlers blocked on held replies, delays or chunk permits
// return; httplib's shutdown then has no worker left waiting.
FixtureServer::~FixtureServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    impl_->server.stop();
    impl_->thread.join();
}

int FixtureServer::port() const {
    return impl_->port;
}

std::string FixtureServer::url(std::string_view path) const {
    std::string_view relative = path;
    if (!relative.empty() && relative.front() == '/') {
        relative.remove_prefix(1);
    }
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/" + std::string(relative);
}

// Replaces any earlier repeating reply for the path; queued replies for the same route still go
// first.
void FixtureServer::reply(std::string_view path, FixtureReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->repeating[{withLeadingSlash(path), std::nullopt}] = std::move(reply);
}

void FixtureServer::reply(std::string_view path, std::string adapter, FixtureReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->repeating[{withLeadingSlash(path), std::move(adapter)}] = std::move(reply);
}

// Each call appends; the replies answer successive requests in order, then the repeating reply or
// the next lookup step takes over.
void FixtureServer::queueReply(std::string_view path, FixtureReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->queued[{withLeadingSlash(path), std::nullopt}].push_back(std::move(reply));
}

void FixtureServer::queueReply(std::string_view path, std::string adapter, FixtureReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->queued[{withLeadingSlash(path), std::move(adapter)}].push_back(std::move(reply));
}

void FixtureServer::setDefaultReply(FixtureReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->defaultReply = std::move(reply);
}

// Replaces bytes served before at the path; the shared pointer lets replies in progress keep the
// old bytes.
void FixtureServer::serveBytes(std::string_view path, std::string bytes, FixtureFileOptions options) {
    std::lock_guard lock(impl_->mutex);
    impl_->served[withLeadingSlash(path)] = {std::make_shared<const std::string>(std::move(bytes)),
                                             std::move(options)};
}

// False when the file cannot be opened or a read fails; nothing is served then.
bool FixtureServer::serveFile(std::string_view path, const std::filesystem::path& file,
                              FixtureFileOptions options) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return false;
    }
    serveBytes(path, std::move(bytes), std::move(options));
    return true;
}

// Affects requests arriving afterwards and any already waiting; replies already past the wait are
// not held.
void FixtureServer::holdReplies() {
    std::lock_guard lock(impl_->mutex);
    impl_->holding = true;
}

// Also drops unused permits, so a later holdReplies() starts with none.
void FixtureServer::releaseReplies() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->holding = false;
        impl_->permits = 0;
    }
    impl_->changed.notify_all();
}

// Permits add up across calls and are shared by every chunkByChunk reply in progress.
void FixtureServer::releaseChunks(std::size_t count) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->chunkPermits += count;
    }
    impl_->changed.notify_all();
}

void FixtureServer::releaseReplies(std::size_t count) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->permits += count;
    }
    impl_->changed.notify_all();
}

// A copy taken under the lock, so it stays consistent while requests keep arriving.
std::vector<RecordedRequest> FixtureServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->record;
}

std::vector<RecordedRequest> FixtureServer::requests(std::string_view path) const {
    const std::string wanted = withLeadingSlash(path);
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> matching;
    std::copy_if(impl_->record.begin(), impl_->record.end(), std::back_inserter(matching),
                 [&](const RecordedRequest& request) { return request.path == wanted; });
    return matching;
}

std::size_t FixtureServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->record.size();
}

std::size_t FixtureServer::requestCount(std::string_view path) const {
    return requests(path).size();
}

// Blocks the calling thread without running any loop; true once at least count requests have
// arrived.
bool FixtureServer::waitForRequests(std::size_t count, double limitSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(limitSeconds),
                                   [&] { return impl_->record.size() >= count; });
}

std::size_t FixtureServer::inFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->inFlight;
}

bool FixtureServer::waitForInFlight(std::size_t count, double limitSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(limitSeconds),
                                   [&] { return impl_->inFlight >= count; });
}

std::size_t FixtureServer::peakInFlight() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->peak;
}

// Runs the given loop between checks, for clients whose requests start from that loop.
bool FixtureServer::waitForRequests(platform::RunLoop& loop, std::size_t count, double limitSeconds) const {
    return loop.runUntil([&] { return requestCount() >= count; }, limitSeconds);
}

bool FixtureServer::waitForInFlight(platform::RunLoop& loop, std::size_t count, double limitSeconds) const {
    return loop.runUntil([&] { return inFlight() >= count; }, limitSeconds);
}

}  // namespace testsupport
