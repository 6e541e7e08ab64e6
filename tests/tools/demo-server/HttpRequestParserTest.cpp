// The request reader on its own: what it takes, what it refuses and with which status, and that
// it never holds more than its limits while a request arrives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/demo-server/HttpRequestParser.h"

namespace {

using marlevo::demo::HttpLimits;
using marlevo::demo::HttpRequest;
using marlevo::demo::HttpRequestParser;
using Status = HttpRequestParser::Status;

// Each limit is small enough that test inputs of a few hundred bytes can cross it: 256 head bytes,
// 4 headers and 32 body bytes.
HttpLimits smallLimits() {
    HttpLimits limits;
    limits.maxHeaderBytes = 256;
    limits.maxHeaderCount = 4;
    limits.maxBodyBytes = 32;
    return limits;
}

// The outcome of one readAll run. failure holds whatever parser.failure() returned, and request is
// filled only when status is Done; otherwise it stays default-constructed.
struct Read {
    Status status;
    int failure;
    HttpRequest request;
};

// Feeds the bytes in pieces of the given size, as a connection would deliver them.
Read readAll(const HttpLimits& limits, const std::string& bytes, std::size_t piece) {
    HttpRequestParser parser(limits);
    std::string input;
    Status status = Status::NeedMore;
    // The loop ends as soon as feed returns anything other than NeedMore, so bytes after a Done or
    // Failed are never delivered. With piece equal to the whole length, it runs exactly once.
    for (std::size_t at = 0; at < bytes.size() && status == Status::NeedMore; at += piece) {
        // feed removes the bytes it has used from input, as the back-to-back test shows, so each
        // piece is appended to the unread remainder. With piece 7 and 20 bytes, the appended
        // slices end at 7, 14 and 20.
        input += bytes.substr(at, piece);
        status = parser.feed(input);
    }
    // failure() is read whatever the status, but only the refusal tests compare it.
    Read read{status, parser.failure(), {}};
    if (status == Status::Done) {
        read.request = parser.take();
    }
    return read;
}

TEST(HttpRequestParser, RequestsItTakes) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string method;
        std::string path;
        std::string body;
        std::string idParameter;
    };
    // Each case gives the expected method, the decoded path, the body and the id query parameter,
    // with "" where the request has none.
    const std::vector<Case> cases = {
        {"a plain GET", "GET /download HTTP/1.1\r\nHost: a\r\n\r\n", "GET", "/download", "", ""},
        {"lines ended by LF alone", "GET /x HTTP/1.0\n\n", "GET", "/x", "", ""},
        {"empty lines before the request", "\r\n\r\nGET /x HTTP/1.1\r\n\r\n", "GET", "/x", "", ""},
        {"a decoded path and query", "GET /images/a%20b.png?id=n%2F1&x=a+b HTTP/1.1\r\n\r\n", "GET",
         "/images/a b.png", "", "n/1"},
        {"the absolute form", "GET http://evil.example/article_view?id=n1 HTTP/1.1\r\n\r\n", "GET",
         "/article_view", "", "n1"},
        {"a declared body", "POST /p HTTP/1.1\r\nContent-Length: 5\r\n\r\nA=1&B", "POST", "/p", "A=1&B", ""},
        {"a chunked body with extensions and trailers",
         "POST /p HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nA=1\r\n2\r\n&B\r\n0\r\nT: v\r\n\r\n",
         "POST", "/p", "A=1&B", ""},
        {"a body of exactly the limit",
         "POST /p HTTP/1.1\r\nContent-Length: 32\r\n\r\n" + std::string(32, 'b'), "POST", "/p",
         std::string(32, 'b'), ""},
    };
    for (const Case& c : cases) {
        // Pieces of 1, 7 and the whole input put the boundaries in different places. The 1-byte
        // run splits every line end, chunk size and body byte.
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
            const Read read = readAll(smallLimits(), c.bytes, piece);
            // ASSERT stops this iteration when the request is not Done, so a default request's
            // empty fields are never compared.
            ASSERT_EQ(read.status, Status::Done);
            EXPECT_EQ(read.request.method, c.method);
            EXPECT_EQ(read.request.path, c.path);
            EXPECT_EQ(read.request.body, c.body);
            // param returns the value with its escapes decoded: "n%2F1" becomes "n/1", and "" when
            // id is absent.
            EXPECT_EQ(read.request.param("id"), c.idParameter);
        }
    }
}

TEST(HttpRequestParser, RequestsItRefusesWithTheirStatus) {
    struct Case {
        const char* what;
        std::string bytes;
        int status;
    };
    // The status numbers are HTTP response codes. Head-size, header-count and body-size refusals
    // each map to their own code, while malformed syntax gets 400.
    const std::vector<Case> cases = {
        {"a line of garbage", "hello there\r\n\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
        {"an unknown version", "GET / HTTP/2.0\r\n\r\n", 505},
        {"a header without a colon", "GET / HTTP/1.1\r\nHost a\r\n\r\n", 400},
        {"a folded header", "GET / HTTP/1.1\r\nA: b\r\n c\r\n\r\n", 400},
        {"a space before the colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"a NUL in the path", "GET /a%00b HTTP/1.1\r\n\r\n", 400},
        {"a target that is not a path", "GET images HTTP/1.1\r\n\r\n", 400},
        {"a head past its size", "GET / HTTP/1.1\r\nA: " + std::string(300, 'a') + "\r\n\r\n", 431},
        {"a head that never ends", "GET / HTTP/1.1\r\nA: " + std::string(600, 'a'), 431},
        {"too many headers", "GET / HTTP/1.1\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\nE: 5\r\n\r\n", 431},
        {"a declared body past the limit", "POST / HTTP/1.1\r\nContent-Length: 33\r\n\r\n", 413},
        {"a length that is no number", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"two lengths that differ", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {"a length and chunks at once",
         "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"an unknown transfer coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n", 501},
        {"chunks past the limit",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" + std::string(16, 'a') + "\r\n11\r\n",
         413},
        {"one chunk past the limit", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffff\r\n", 413},
        {"a chunk size that is no number", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
         400},
        {"a chunk without its line end", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabX\r\n",
         400},
        {"a chunk-size line without end",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1;" + std::string(1100, 'e'), 400},
        {"trailers past the head's size",
         "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nT: " + std::string(300, 't') + "\r\n\r\n",
         431},
    };
    for (const Case& c : cases) {
        // Piece 64 splits the longer inputs mid-line, so refusals must not depend on where a
        // connection's reads happen to break.
        for (std::size_t piece : {std::size_t{1}, std::size_t{64}, c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
            const Read read = readAll(smallLimits(), c.bytes, piece);
            // Both the state and the code are checked, so a refusal with the wrong status still
            // fails.
            EXPECT_EQ(read.status, Status::Failed);
            EXPECT_EQ(read.failure, c.status);
        }
    }
}

TEST(HttpRequestParser, AnEndlessChunkedBodyIsRefusedWithinTheLimit) {
    HttpRequestParser parser(smallLimits());
    std::string input = "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
    std::size_t sent = input.size();
    Status status = parser.feed(input);
    // sent counts every byte handed over, including those the parser has consumed. The 10000 cap
    // ends the loop if the parser never fails.
    while (status == Status::NeedMore && sent < 10000) {
        input += "4\r\nabcd\r\n";
        sent += 9;
        status = parser.feed(input);
        // After each feed, at most one unread chunk of 9 bytes ("4\r\nabcd\r\n") may remain, so
        // memory stays bounded however long the body runs.
        EXPECT_LE(input.size(), 9u) << "the reader keeps only what it has not used";
    }
    // The head is 47 bytes, and nine 9-byte chunks add 81, giving 128 when the ninth is refused.
    // That is well under the 200 the last check allows.
    EXPECT_EQ(status, Status::Failed);
    EXPECT_EQ(parser.failure(), 413);
    // Eight chunks of four bytes fill the 32 bytes; the ninth is refused as it is announced.
    EXPECT_LE(sent, 200u);
}

TEST(HttpRequestParser, RequestsSentBackToBackAreReadOneAfterTheOther) {
    HttpRequestParser parser(smallLimits());
    std::string input =
        "POST /a HTTP/1.1\r\nContent-Length: 2\r\n\r\nxyGET /b HTTP/1.1\r\nConnection: close\r\n\r\nGET /c";
    // Content-Length 2 takes only "xy", so feed stops at the end of the first request and leaves
    // the second in input.
    ASSERT_EQ(parser.feed(input), Status::Done);
    const HttpRequest first = parser.take();
    EXPECT_EQ(first.path, "/a");
    EXPECT_EQ(first.body, "xy");
    // HTTP/1.1 without a Connection header keeps the connection alive.
    EXPECT_TRUE(first.keepsAlive());
    ASSERT_EQ(parser.feed(input), Status::Done);
    const HttpRequest second = parser.take();
    EXPECT_EQ(second.path, "/b");
    EXPECT_FALSE(second.keepsAlive());
    // "GET /c" has no line end yet, so the parser waits for more. started() reports that a request
    // has begun, and the incomplete line stays in input.
    EXPECT_EQ(parser.feed(input), Status::NeedMore);
    EXPECT_TRUE(parser.started());
    EXPECT_EQ(input, "GET /c");
}

TEST(HttpRequestParser, ConnectionsKeptAliveByVersionAndHeader) {
    struct Case {
        const char* head;
        bool keepsAlive;
    };
    // "Close" capitalised still ends the connection, so the header value is matched regardless of
    // case. HTTP/1.0 stays alive only when keep-alive is asked for.
    for (const Case& c :
         {Case{"GET / HTTP/1.1\r\n\r\n", true}, Case{"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", false},
          Case{"GET / HTTP/1.0\r\n\r\n", false},
          Case{"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true}}) {
        SCOPED_TRACE(c.head);
        // A piece of 1000 is longer than any head here, so each head is fed in a single call.
        const Read read = readAll(smallLimits(), c.head, 1000);
        ASSERT_EQ(read.status, Status::Done);
        EXPECT_EQ(read.request.keepsAlive(), c.keepsAlive);
    }
}

}  // namespace
