#pragma once

#include <string>

namespace marlevo::demo {

// Text forms for the web: URL parts and HTML.
class WebText {
public:
    // Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
    static std::string percentEncode(const std::string& text);
    // & < > " ' as entities.
    static std::string escapeHtml(const std::string& text);
    // The current local time as "yyyy-MM-dd HH:mm:ss".
    static std::string now();
};

}  // namespace marlevo::demo
