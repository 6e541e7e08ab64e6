/*
 * Maps status codes to reason phrases, looks up headers case-insensitively and writes a response
 * as HTTP/1.1 bytes. serialize() adds Content-Length and Connection itself, so handlers put only
 * their own headers in `headers`.
 */
#include "tools/demo-server/HttpResponse.h"

#include <strings.h>

namespace marlevo::demo {

const char* HttpResponse::reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 416:
            return "Range Not Satisfiable";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        default:
            // Codes not listed get a phrase by class: "OK" below 400, "Error" otherwise.
            return status < 400 ? "OK" : "Error";
    }
}

std::string HttpResponse::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        // The comparison ignores ASCII case, and the first match wins.
        if (strcasecmp(key.c_str(), name.c_str()) == 0) {
            return value;
        }
    }
    return "";
}

std::string HttpResponse::serialize(bool keepAlive, bool withBody) const {
    std::string out;
    // Leaves room for the status line and a few headers; the string still grows if more is needed.
    out.reserve(160 + (withBody ? body.size() : 0));
    out += "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n";
    if (!contentType.empty()) {
        out += "Content-Type: " + contentType + "\r\n";
    }
    for (const auto& [name, value] : headers) {
        out += name + ": " + value + "\r\n";
    }
    // Content-Length gives the full size even when withBody is false, as a HEAD reply does. With a
    // stream, the stream's length counts, since `body` is empty.
    out += "Content-Length: " + std::to_string(stream ? stream->length : body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (withBody) {
        out += body;
    }
    return out;
}

}  // namespace marlevo::demo
