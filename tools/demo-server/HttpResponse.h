#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marlevo::demo {

// The reply a handler makes: a status, a media type, a body and any further headers. The server
// adds the framing (Content-Length, Connection) and answers byte ranges of GET replies itself
// (Range, and If-Range against the reply's own "ETag" or "Last-Modified" header).
struct HttpResponse {
    // A body too large to hold, made as it goes out: `length` bytes from `offset` on, a piece at a
    // time as the client takes them. fill() writes the bytes from an offset on into out (its size
    // says how many); it runs on the server's event thread, so it must be quick and never wait.
    // With bytesPerSecond the body goes out at that rate at most.
    struct Stream {
        std::uint64_t length = 0;
        std::uint64_t offset = 0;
        std::function<void(std::uint64_t offset, std::string& out)> fill;
        double bytesPerSecond = 0;
    };

    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the body (and `body` stays empty).
    std::optional<Stream> stream;

    void setContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }

    // "OK", "Not Found" ... for the statuses the server sends.
    static const char* reason(int status);
    // The value of the first header of that name (any case); "" when there is none.
    std::string header(const std::string& name) const;
    // The whole reply as it goes on the wire, in one piece; without the body for HEAD. A stream's
    // bytes are not in it: only its length.
    std::string serialize(bool keepAlive, bool withBody) const;
};

}  // namespace marlevo::demo
