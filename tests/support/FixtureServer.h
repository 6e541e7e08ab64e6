#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class RunLoop;
}

namespace testsupport {

// What the server answers to one request.
struct FixtureReply {
    FixtureReply() = default;
    FixtureReply(int replyStatus, std::string replyMediaType, std::string replyBody = {})
        : status(replyStatus), mediaType(std::move(replyMediaType)), body(std::move(replyBody)) {}

    FixtureReply& withDelay(double seconds) {
        delay = seconds;
        return *this;
    }
    FixtureReply& withHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    FixtureReply& droppingConnection() {
        dropConnection = true;
        return *this;
    }
    FixtureReply& withDeclaredLength(std::size_t length) {
        declaredLength = length;
        return *this;
    }

    int status = 200;
    // Empty: an empty Content-Type header, which HTTP clients read as no media type (cpp-httplib
    // would otherwise add "text/plain").
    std::string mediaType = "text/html";
    std::string body;
    double delay = 0;             // seconds to wait before answering (cut short when the server stops)
    bool dropConnection = false;  // send the status line and headers, then close before any body byte
    // A Content-Length other than the body's: the body goes, then the connection closes.
    std::optional<std::size_t> declaredLength;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, e.g. {"Location", url}
};

// How bytes served under a path are sent.
struct FixtureFileOptions {
    std::string mediaType = "application/octet-stream";
    // Answer 200 with the whole body even when the request asks for a byte range.
    bool ignoreRange = false;
    // Close the connection once this many body bytes of one reply have been sent.
    std::optional<std::size_t> cutAfter;
    // Throttle: send the body in chunks of this size with this pause after each (0: no pause).
    std::size_t chunkSize = 16 * 1024;
    double pauseBetweenChunks = 0;
    // Each chunk after the first waits until releaseChunks() lets it go (or the server stops), so
    // the client sees every chunk on its own.
    bool chunkByChunk = false;
    // false: no Content-Length; the body ends when the connection closes (ranges are ignored).
    bool sendLength = true;
    // With sendLength false: the bytes over and over, a body that never ends (until the client
    // lets go or the server stops; paced as above).
    bool endless = false;
    // Send the body with Transfer-Encoding: chunked, in chunks of chunkSize ended by the last
    // (empty) chunk, chunksPerWrite of them in each write (paced as above, by write). With cutAfter
    // the connection closes once that many body bytes went, inside the chunk they end in (with the
    // body's size: before the last chunk). A range is answered 206 from its first byte to the end,
    // with the whole length in Content-Range.
    bool chunked = false;
    std::size_t chunksPerWrite = 1;
    // Extra headers of every reply (e.g. ETag, Last-Modified, Repr-Digest). A request whose If-Range
    // names another validator than the ETag here (or, without one, the Last-Modified) gets the
    // whole body with 200, as a server does when the file changed.
    std::vector<std::pair<std::string, std::string>> headers;
};

// One request as it arrived.
struct RecordedRequest {
    std::string method;
    std::string target;  // the path with its query, as sent
    std::string path;    // the path alone, percent-decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The body decoded as form fields when it was sent as application/x-www-form-urlencoded.
    std::map<std::string, std::string> form;

    // The first value of the header (name compared case-insensitively); "" when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // The form field's value; "" when absent.
    std::string field(const std::string& name) const;
};

// A real HTTP server (cpp-httplib) on 127.0.0.1 and an ephemeral port, for tests that talk to a
// server: the code under test reaches it through its own HTTP stack like any other server.
// Listening when the constructor returns; the destructor stops it in well under a second (replies
// still waiting for a delay or a hold end at once with 503). Keep-alive is off: every request has
// a connection of its own, so requests at once are connections at once.
//
// A request is answered, in this order of preference, by: a reply queued for its path and its
// "ADAPTER" form field, a repeating reply for those, a reply queued for its path, a repeating
// reply for its path, bytes served under its path, and last the default reply (404, empty).
// Paths are written with or without their leading "/".
//
// Thread-safe: scripting and the record may be used while requests run.
class FixtureServer {
public:
    FixtureServer();
    ~FixtureServer();
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>/<path>".
    std::string url(std::string_view path = "") const;

    // Replies for every request to the path (from now on).
    void reply(std::string_view path, FixtureReply reply);
    void reply(std::string_view path, std::string adapter, FixtureReply reply);
    // Replies used once each, in the order queued, before any repeating reply of the same route.
    void queueReply(std::string_view path, FixtureReply reply);
    void queueReply(std::string_view path, std::string adapter, FixtureReply reply);
    // The reply for anything unscripted.
    void setDefaultReply(FixtureReply reply);

    // Serves the bytes under the path, with byte ranges (206 with Content-Range; 416 for a range
    // that starts past the end) unless told to ignore them. Serving again replaces them.
    void serveBytes(std::string_view path, std::string bytes, FixtureFileOptions options = {});
    // The same for a file's contents, read now; false when it cannot be read.
    bool serveFile(std::string_view path, const std::filesystem::path& file, FixtureFileOptions options = {});

    // While held, requests are recorded and counted in flight but wait to be answered.
    void holdReplies();
    // Answers every held request and stops holding.
    void releaseReplies();
    // Lets that many held requests (any of them, or the next ones to come) be answered, and goes
    // on holding the others.
    void releaseReplies(std::size_t count);

    // Lets that many waiting chunks of chunkByChunk bodies go (the next ones to come too).
    void releaseChunks(std::size_t count = 1);

    // The record of every request so far, in the order they arrived.
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requests(std::string_view path) const;
    std::size_t requestCount() const;
    std::size_t requestCount(std::string_view path) const;
    // Waits up to the limit for at least that many requests; true when they came.
    bool waitForRequests(std::size_t count, double limitSeconds = 10) const;

    // The same while running the loop whose transfers send the requests (the client's requests
    // travel only while their loop runs).
    bool waitForRequests(platform::RunLoop& loop, std::size_t count, double limitSeconds = 10) const;

    // Requests being handled now: from their arrival until their reply is about to be finished.
    std::size_t inFlight() const;
    bool waitForInFlight(std::size_t count, double limitSeconds = 10) const;
    bool waitForInFlight(platform::RunLoop& loop, std::size_t count, double limitSeconds = 10) const;
    // The most requests ever handled at once.
    std::size_t peakInFlight() const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace testsupport
