#include "platform/ui/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <array>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/net/Url.h"

namespace platform {

namespace {

// Elements that start and end a block of text of their own.
constexpr std::array<const char*, 24> kBlocks = {
    "p",  "div", "h1", "h2", "h3", "h4",   "h5",     "h6",     "li",      "ul",      "ol",         "pre",
    "td", "th",  "tr", "dt", "dd", "main", "header", "footer", "section", "article", "blockquote", "table"};
// Elements whose content is never shown.
constexpr std::array<const char*, 4> kHidden = {"script", "style", "noscript", "template"};

bool nameIs(const xmlNode& node, const char* name) {
    return node.name != nullptr && xmlStrcasecmp(node.name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

template <std::size_t N>
bool nameAmong(const xmlNode& node, const std::array<const char*, N>& names) {
    for (const char* name : names) {
        if (nameIs(node, name)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> attribute(const xmlNode& node, const char* name) {
    xmlChar* value = xmlGetProp(&node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string out(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Appends the text with every run of white space as one space.
void appendCollapsed(std::string& out, std::string_view text) {
    for (char c : text) {
        if (isSpace(c)) {
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
}

std::string trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isSpace(text[first])) {
        ++first;
    }
    while (last > first && isSpace(text[last - 1])) {
        --last;
    }
    return text.substr(first, last - first);
}

// Text of a subtree, collapsed.
std::string textOf(const xmlNode* node) {
    std::string out;
    for (const xmlNode* child = node; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content != nullptr) {
            appendCollapsed(out, reinterpret_cast<const char*>(child->content));
        } else if (child->type == XML_ELEMENT_NODE && !nameAmong(*child, kHidden)) {
            appendCollapsed(out, textOf(child->children));
        }
    }
    return out;
}

class Reader {
public:
    Reader(HtmlDocument& document, const std::string& pageUrl) : document_(document), pageUrl_(pageUrl) {}

    void walk(const xmlNode* node) {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_TEXT_NODE && node->content != nullptr) {
                appendCollapsed(current_, reinterpret_cast<const char*>(node->content));
                continue;
            }
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            if (nameIs(*node, "title")) {
                if (document_.title.empty()) {
                    document_.title = trimmed(textOf(node->children));
                }
                continue;
            }
            if (nameAmong(*node, kHidden)) {
                continue;
            }
            if (nameIs(*node, "br")) {
                flush();
                continue;
            }
            if (nameIs(*node, "iframe") || nameIs(*node, "frame")) {
                if (auto src = attribute(*node, "src")) {
                    if (auto url = Url::resolve(pageUrl_, trimmed(*src)); url && Url::isHttp(*url)) {
                        document_.frames.push_back(*url);
                    }
                }
                continue;
            }
            if (nameIs(*node, "a")) {
                if (auto href = attribute(*node, "href")) {
                    // An address that does not resolve (mailto:, say) is kept as written.
                    const std::string url = Url::resolve(pageUrl_, trimmed(*href)).value_or(trimmed(*href));
                    std::string text = trimmed(textOf(node->children));
                    document_.links.push_back(HtmlLink{text.empty() ? url : text, url});
                }
            }
            const bool block = nameAmong(*node, kBlocks);
            if (block) {
                flush();
            }
            walk(node->children);
            if (block) {
                flush();
            }
        }
    }

    void flush() {
        std::string text = trimmed(current_);
        if (!text.empty()) {
            document_.paragraphs.push_back(std::move(text));
        }
        current_.clear();
    }

private:
    HtmlDocument& document_;
    const std::string& pageUrl_;
    std::string current_;
};

}  // namespace

HtmlDocument HtmlDocument::parse(std::string_view bytes, const std::string& pageUrl) {
    HtmlDocument document;
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return document;
    }
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    // UTF-8 unless the page says otherwise.
    htmlDocPtr parsed =
        htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), pageUrl.c_str(), "UTF-8", options);
    if (parsed == nullptr) {
        return document;
    }
    Reader reader(document, pageUrl);
    reader.walk(xmlDocGetRootElement(parsed));
    reader.flush();
    xmlFreeDoc(parsed);
    return document;
}

}  // namespace platform
