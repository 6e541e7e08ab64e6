#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/HtmlBox.h"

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
//
// For drawing, the body as boxes (never the title), styled by the page's <style> sheets and the
// elements' style attributes (HtmlStyleSheet) over the browser's usual defaults; elements shown
// with display:none are left out of the boxes only. The addresses of its pictures (http and https
// only, each once, the first kMaxImages) are in images. A page of more than kMaxBoxes boxes is
// drawn up to there, and a text box keeps its first kMaxBoxText bytes; the text above keeps all.
// Elements nest at most kMaxNesting levels deep (html and body among them): one that would open
// deeper is placed beside the deepest instead, its content kept, as browsers do.
class HtmlDocument {
public:
    static constexpr std::size_t kMaxNesting = 256;
    static constexpr std::size_t kMaxBoxes = 20000;
    static constexpr std::size_t kMaxBoxText = 64 * 1024;
    static constexpr std::size_t kMaxImages = 64;

    static HtmlDocument parse(std::string_view bytes, const std::string& pageUrl);

    // Adds a frame's document after this one's: its blocks, links (numbered on from this
    // document's), pictures and boxes.
    void append(HtmlDocument frame);

    std::string title;
    std::vector<std::string> paragraphs;
    std::vector<HtmlLink> links;
    std::vector<std::string> frames;
    HtmlBox body;
    std::vector<std::string> images;
};

}  // namespace platform
