#pragma once

#include <cstddef>
#include <string>

#include "tools/demo-server/HttpLimits.h"
#include "tools/demo-server/HttpRequest.h"

namespace marlevo::demo {

// Reads HTTP/1.x requests from the bytes of a connection as they arrive, within the limits: the
// head is refused (431) once it passes its size or header count, a body once it passes its size
// (413), declared or chunked, so no request makes the server buffer more than that.
class HttpRequestParser {
public:
    enum class Status { NeedMore, Done, Failed };

    explicit HttpRequestParser(const HttpLimits& limits) : limits_(limits) {}

    // Takes what it can use from the front of the input (removing it) and says where the request
    // stands; after Done, the rest of the input belongs to the next request.
    Status feed(std::string& input);
    // The finished request; the parser is then ready for the next one.
    HttpRequest take();

    // Whether any byte of the current request has arrived.
    bool started() const { return started_; }
    // The HTTP status of a failure: 400, 413, 431, 501 or 505.
    int failure() const { return failure_; }
    // True once, when the head asked "Expect: 100-continue" and the body is still to come.
    bool takeContinue();

private:
    enum class Stage { Head, Body, ChunkSize, ChunkData, ChunkEnd, Trailers, Done, Failed };

    Status fail(int status);
    // Each reads from input at pos; false when it needs more bytes.
    bool readHead(const std::string& input, std::size_t& pos);
    bool readBody(const std::string& input, std::size_t& pos);
    bool readChunkSize(const std::string& input, std::size_t& pos);
    bool readChunkData(const std::string& input, std::size_t& pos);
    bool readChunkEnd(const std::string& input, std::size_t& pos);
    bool readTrailers(const std::string& input, std::size_t& pos);
    bool parseHead(const std::string& head);
    bool parseTarget();

    HttpLimits limits_;
    Stage stage_ = Stage::Head;
    HttpRequest request_;
    std::size_t remaining_ = 0;  // of the body or of the current chunk
    std::size_t trailerBytes_ = 0;
    std::size_t headBytes_ = 0;
    bool started_ = false;
    bool continue_ = false;
    int failure_ = 0;
};

}  // namespace marlevo::demo
