#pragma once

#include <string>
#include <utility>
#include <vector>

namespace marlevo::demo {

// The reply a handler makes: a status, a media type, a body and any further headers. The server
// adds the framing (Content-Length, Connection) and answers byte ranges of GET replies itself.
struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    void setContent(std::string content, std::string type) {
        body = std::move(content);
        contentType = std::move(type);
    }

    // "OK", "Not Found" ... for the statuses the server sends.
    static const char* reason(int status);
    // The whole reply as it goes on the wire, in one piece; without the body for HEAD.
    std::string serialize(bool keepAlive, bool withBody) const;
};

}  // namespace marlevo::demo
