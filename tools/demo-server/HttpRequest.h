#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marlevo::demo {

// One HTTP request as the server read it: header names in lower case, the path and the query
// parameters percent-decoded, the body whole (chunked bodies decoded).
struct HttpRequest {
    std::string method;
    std::string target;   // as sent
    std::string path;     // decoded, without the query
    std::string version;  // "HTTP/1.1" or "HTTP/1.0"
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::pair<std::string, std::string>> query;
    std::string body;
    // The client's address ("127.0.0.1", "::1"), set by the server.
    std::string remoteAddress;
    // The groups of the route's pattern that matched the path, set by the server.
    std::vector<std::string> matches;

    // The first header of that name (any case); "" when there is none.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
    // The first query parameter of that name; "" when there is none.
    std::string param(std::string_view name) const;
    // Whether the connection stays open after the reply, by the version and "Connection".
    bool keepsAlive() const;
};

}  // namespace marlevo::demo
