/*
 * Header and query lookups on a parsed request, plus the keep-alive decision. Header names compare
 * without regard to ASCII case, query keys compare exactly, and each lookup returns the first
 * match.
 */
#include "tools/demo-server/HttpRequest.h"

#include <algorithm>

namespace marlevo::demo {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// Whether a comma-separated header value holds the token (any case).
bool listHas(std::string_view value, std::string_view token) {
    std::size_t start = 0;
    // Using <= keeps the last item: "a," yields "a" and then an empty item, and an empty value
    // still gets one pass with an empty item.
    while (start <= value.size()) {
        const std::size_t end = std::min(value.find(',', start), value.size());
        std::string_view item = value.substr(start, end - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) {
            item.remove_prefix(1);
        }
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) {
            item.remove_suffix(1);
        }
        if (sameText(item, token)) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (sameText(key, name)) {
            return value;
        }
    }
    // An absent header and an empty one both give an empty string; hasHeader tells them apart.
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return sameText(header.first, name); });
}

std::string HttpRequest::param(std::string_view name) const {
    for (const auto& [key, value] : query) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

bool HttpRequest::keepsAlive() const {
    const std::string connection = header("connection");
    // Only exactly "HTTP/1.0" needs an explicit keep-alive token, as in "Keep-Alive, Upgrade"; any
    // other version stays open unless close is listed.
    if (version == "HTTP/1.0") {
        return listHas(connection, "keep-alive");
    }
    return !listHas(connection, "close");
}

}  // namespace marlevo::demo
