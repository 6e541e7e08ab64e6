#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A link of a page: the text it shows and the address it leads to (resolved against the page).
struct HtmlLink {
    std::string text;
    std::string url;
    bool operator==(const HtmlLink&) const = default;
};

// What a web page says, read with libxml2's HTML parser: its title, its blocks of text in reading
// order (headings, paragraphs, list items, ...; white space collapsed), its links and the
// addresses of its frames (iframe and frame elements), both resolved against the page's address.
// Scripts and styles are left out. Bytes that are not HTML give an empty document, never a crash.
class HtmlDocument {
public:
    static HtmlDocument parse(std::string_view bytes, const std::string& pageUrl);

    std::string title;
    std::vector<std::string> paragraphs;
    std::vector<HtmlLink> links;
    std::vector<std::string> frames;
};

}  // namespace platform
