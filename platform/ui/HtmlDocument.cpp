/*
 * Turns HTML bytes into an HtmlDocument using libxml2's forgiving HTML parser: plain paragraphs,
 * links, frame and image addresses, a title, and a tree of styled boxes for drawing. NestingLimit
 * wraps the parser's element callbacks during parsing to cap the tree's depth. collectStyles then
 * gathers every style sheet, and Reader walks the tree once, keeping stacks of open elements,
 * computed styles, inline colours and open blocks while it gathers text for both outputs. The box
 * count, the text per box and the image count are capped. append folds a frame's document into the
 * page's.
 */
#include "platform/ui/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/HtmlStyleSheet.h"

namespace platform {

namespace {

// Elements that start and end a block of text of their own.
constexpr std::array<const char*, 24> kBlocks = {
    "p",  "div", "h1", "h2", "h3", "h4",   "h5",     "h6",     "li",      "ul",      "ol",         "pre",
    "td", "th",  "tr", "dt", "dd", "main", "header", "footer", "section", "article", "blockquote", "table"};
// Elements whose content is never shown.
constexpr std::array<const char*, 4> kHidden = {"script", "style", "noscript", "template"};
// Elements drawn as blocks besides those above, unless their style says otherwise.
constexpr std::array<const char*, 10> kMoreDrawnBlocks = {"html",   "body",       "nav",    "aside",   "form",
                                                          "figure", "figcaption", "center", "address", "dl"};

// The browser's own styles, under the page's.
constexpr char kDefaultStyles[] =
    "body{margin:8px}a{color:#316cbc}b,strong,th{font-weight:bold}"
    "h1{font-size:20px;font-weight:bold;margin:10px 0}h2{font-size:18px;font-weight:bold;margin:10px 0}"
    "h3{font-size:16px;font-weight:bold;margin:8px 0}h4,h5,h6{font-weight:bold;margin:8px 0}"
    "p,ul,ol,dl,pre,table{margin:8px 0}ul,ol{padding-left:20px}blockquote{margin:8px "
    "20px}dd{margin-left:20px}";

// Built on the first call and reused after that.
const HtmlStyleSheet& defaultStyles() {
    static const HtmlStyleSheet sheet = [] {
        HtmlStyleSheet built;
        built.add(kDefaultStyles);
        return built;
    }();
    return sheet;
}

// The comparison ignores case, so <P> matches "p"; a node without a name never matches.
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

// nullopt tells an absent attribute from an empty one. The parser's allocated copy is moved into a
// std::string and then freed.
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
    // Each white-space run becomes one space, and none is added while out is empty. Because the
    // check is against out.back(), text split across nodes ("a " then " b") still yields a single
    // space.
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
    // Walks the given node and all its following siblings, so callers pass a first child.
    for (const xmlNode* child = node; child != nullptr; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content != nullptr) {
            appendCollapsed(out, reinterpret_cast<const char*>(child->content));
        } else if (child->type == XML_ELEMENT_NODE && !nameAmong(*child, kHidden)) {
            appendCollapsed(out, textOf(child->children));
        }
    }
    return out;
}

// The page's style sheets: the text of every <style> element, in order.
void collectStyles(const xmlNode* node, HtmlStyleSheet& sheet) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        // Style text is gathered in document order from anywhere in the tree, with the element's
        // children joined. Nothing nested inside a style element is searched further.
        if (nameIs(*node, "style")) {
            std::string css;
            for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
                if (child->content != nullptr) {
                    css += reinterpret_cast<const char*>(child->content);
                }
            }
            sheet.add(css);
            continue;
        }
        collectStyles(node->children, sheet);
    }
}

HtmlElementFacts factsOf(const xmlNode& node) {
    HtmlElementFacts facts;
    // The name is lowercased so style-sheet selectors match regardless of how the tag was written.
    for (const xmlChar* c = node.name; c != nullptr && *c != 0; ++c) {
        facts.name += static_cast<char>(std::tolower(*c));
    }
    facts.id = trimmed(attribute(node, "id").value_or(""));
    const std::string classes = attribute(node, "class").value_or("");
    std::size_t at = 0;
    // Splits on white space, so repeated spaces make no empty class: " a  b " gives a and b.
    while (at < classes.size()) {
        while (at < classes.size() && isSpace(classes[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < classes.size() && !isSpace(classes[at])) {
            ++at;
        }
        if (at > start) {
            facts.classes.push_back(classes.substr(start, at - start));
        }
    }
    return facts;
}

// A number of an attribute (width="40"), in points; 0 when there is none.
HtmlLength attributeLength(const xmlNode& node, const char* name) {
    const std::string value = trimmed(attribute(node, name).value_or(""));
    if (value.empty()) {
        return {};
    }
    // A value of digits only gets "px" appended: width="40" becomes 40 points. "50%" is parsed as
    // written, and anything unparsable becomes a zero length.
    const bool bare = std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    return HtmlStyleSheet::parseLength(bare ? value + "px" : value).value_or(HtmlLength{});
}

class Reader {
public:
    // Seeding the stacks with a root style, a root inline style and the document body as the outer
    // block means back() is valid at the top level.
    Reader(HtmlDocument& document, const std::string& pageUrl, const HtmlStyleSheet& sheet)
        : document_(document), pageUrl_(pageUrl), sheet_(sheet) {
        styles_.push_back(HtmlBoxStyle{});
        inline_.push_back(InlineStyle{styles_.back().color, std::nullopt, 0});
        blocks_.push_back(&document_.body);
    }

    void walk(const xmlNode* node) {
        for (; node != nullptr; node = node->next) {
            // Text feeds two outputs: current_ for plain paragraphs, which takes all text, and the
            // drawn text, which skips hidden and over-limit content.
            if (node->type == XML_TEXT_NODE && node->content != nullptr) {
                appendCollapsed(current_, reinterpret_cast<const char*>(node->content));
                appendDrawn(reinterpret_cast<const char*>(node->content));
                continue;
            }
            if (node->type != XML_ELEMENT_NODE) {
                continue;
            }
            // Only the first title counts. Its children are not walked, so its text never reaches
            // the paragraphs.
            if (nameIs(*node, "title")) {
                if (document_.title.empty()) {
                    document_.title = trimmed(textOf(node->children));
                }
                continue;
            }
            // Hidden elements are skipped before enter, so they push nothing onto path_.
            if (nameAmong(*node, kHidden)) {
                continue;
            }
            // A line break ends both the current paragraph and the current text box.
            if (nameIs(*node, "br")) {
                flush();
                flushDrawn();
                continue;
            }
            // Only frame addresses that resolve to http or https are recorded; a frame's own
            // content is not walked here.
            if (nameIs(*node, "iframe") || nameIs(*node, "frame")) {
                if (auto src = attribute(*node, "src")) {
                    if (auto url = Url::resolve(pageUrl_, trimmed(*src)); url && Url::isHttp(*url)) {
                        document_.frames.push_back(*url);
                    }
                }
                continue;
            }
            // enter always pushes onto path_, so every path past this point must call leave; the
            // img branch does so before continuing.
            const Entered entered = enter(*node);
            if (nameIs(*node, "a")) {
                if (auto href = attribute(*node, "href")) {
                    // An address that does not resolve (mailto:, say) is kept as written.
                    const std::string url = Url::resolve(pageUrl_, trimmed(*href)).value_or(trimmed(*href));
                    std::string text = trimmed(textOf(node->children));
                    // Links are numbered from 1 in page order. The number is put on the a
                    // element's own inline entry, which enter has just pushed, so text inside the
                    // link inherits it until leave pops it.
                    document_.links.push_back(HtmlLink{text.empty() ? url : text, url});
                    if (entered.drawn) {
                        inline_.back().link = document_.links.size();
                    }
                }
            }
            if (nameIs(*node, "img")) {
                if (entered.drawn) {
                    addImage(*node);
                }
                leave(entered);
                continue;
            }
            // Paragraph breaks follow the element name, while drawn blocks follow the computed
            // display. A div styled display:inline still breaks the paragraph but opens no box.
            const bool block = nameAmong(*node, kBlocks);
            if (block) {
                flush();
            }
            if (entered.drawn && entered.block) {
                openBlock();
            }
            walk(node->children);
            if (entered.drawn && entered.block) {
                closeBlock();
            }
            if (block) {
                flush();
            }
            leave(entered);
        }
    }

    void flush() {
        std::string text = trimmed(current_);
        if (!text.empty()) {
            document_.paragraphs.push_back(std::move(text));
        }
        current_.clear();
    }

    // The drawn text gathered so far becomes a text box of the open block.
    void flushDrawn() {
        // Only trailing spaces need trimming, because appendCollapsed never starts with one.
        while (!drawn_.empty() && drawn_.back() == ' ') {
            drawn_.pop_back();
        }
        if (drawn_.size() > HtmlDocument::kMaxBoxText) {
            std::size_t cut = HtmlDocument::kMaxBoxText;
            // drawn_[cut] exists because the size is above the cap. Stepping back over UTF-8
            // continuation bytes (10xxxxxx) puts the cut at the start of a character.
            while (cut > 0 && (static_cast<unsigned char>(drawn_[cut]) & 0xC0) == 0x80) {
                --cut;  // not inside a character
            }
            drawn_.resize(cut);
        }
        // Spans starting past the cut are dropped and the rest are clipped to it.
        std::erase_if(spans_, [&](const HtmlSpan& span) { return span.start >= drawn_.size(); });
        for (HtmlSpan& span : spans_) {
            span.end = std::min(span.end, drawn_.size());
        }
        // Empty text uses no box; once the box cap is reached, the gathered text is discarded.
        if (!drawn_.empty() && takeBox()) {
            HtmlBox text;
            text.kind = HtmlBox::Kind::Text;
            // The text box takes its block's style; colours per stretch live in the spans.
            text.style = blocks_.back()->style;
            text.text = std::move(drawn_);
            text.spans = std::move(spans_);
            blocks_.back()->children.push_back(std::move(text));
        }
        drawn_.clear();
        spans_.clear();
    }

private:
    struct InlineStyle {
        Color color;
        std::optional<Color> background;
        std::size_t link = 0;
    };
    // What entering an element pushed, for leave to take off.
    struct Entered {
        bool drawn = false;  // the element is drawn (and its style pushed)
        bool block = false;
    };

    Entered enter(const xmlNode& node) {
        path_.push_back(factsOf(node));
        // Inside a hidden element, or after the cap is reached, only the depth is counted, so
        // leave can undo it. drawn stays false.
        if (hidden_ > 0 || full_) {
            ++hidden_;
            return {};
        }
        // Declarations are merged in order: the built-in defaults, then the page's sheets, then
        // the element's style attribute.
        HtmlDeclarations declared = defaultStyles().declarationsFor(path_);
        declared.mergeFrom(sheet_.declarationsFor(path_));
        if (auto style = attribute(node, "style")) {
            declared.mergeFrom(HtmlStyleSheet::parseDeclarations(*style));
        }
        const HtmlDisplay display = declared.display.value_or(
            nameAmong(node, kBlocks) || nameAmong(node, kMoreDrawnBlocks) ? HtmlDisplay::Block
                                                                          : HtmlDisplay::Inline);
        if (display == HtmlDisplay::None) {
            ++hidden_;
            return {};
        }
        // Colour, font size and boldness are inherited from the parent; background, margin and
        // padding are not.
        const HtmlBoxStyle& parent = styles_.back();
        HtmlBoxStyle style;
        style.color = declared.color.value_or(parent.color);
        style.background = declared.background;
        style.fontSize = parent.fontSize;
        if (const auto& size = declared.fontSize) {
            // An em size multiplies the parent's size, and a percentage resolves against it too:
            // 1.5em or 150% on 14 gives 21. The result is kept within 4 to 96.
            const double points = size->em ? size->value * parent.fontSize : size->resolve(parent.fontSize);
            style.fontSize = std::clamp(points, 4.0, 96.0);
        }
        style.bold = declared.bold.value_or(parent.bold);
        const auto edges = [&](const std::array<std::optional<HtmlLength>, 4>& sides) {
            // An em of a margin is of the element's own font size.
            const auto side = [&](const std::optional<HtmlLength>& length) {
                if (!length) {
                    return HtmlLength{};
                }
                // Here an em is of the element's own font size: a 1em margin at font size 20 is 20
                // points.
                return length->em ? HtmlLength{length->value * style.fontSize} : *length;
            };
            return HtmlEdges{side(sides[0]), side(sides[1]), side(sides[2]), side(sides[3])};
        };
        style.margin = edges(declared.margin);
        style.padding = edges(declared.padding);
        styles_.push_back(style);
        const InlineStyle outer = inline_.back();
        // A block's background belongs to its box, so only inline elements colour their stretches.
        // An inline element without a background takes the enclosing one, and the link number is
        // always inherited.
        inline_.push_back(InlineStyle{
            style.color, display == HtmlDisplay::Inline ? style.background : std::nullopt, outer.link});
        if (display == HtmlDisplay::Inline && !style.background && outer.background) {
            inline_.back().background = outer.background;
        }
        const auto points = [&](const std::optional<HtmlLength>& length) {
            if (!length) {
                return HtmlLength{};
            }
            return length->em ? HtmlLength{length->value * style.fontSize} : *length;
        };
        // Recorded on every drawn element; addImage reads them right after the img element's own
        // enter.
        imageWidth_ = points(declared.width);
        imageHeight_ = points(declared.height);
        return {true, display == HtmlDisplay::Block};
    }

    // Mirrors enter: path_ is always popped, an undrawn element only lowers hidden_, and a drawn
    // one pops both style stacks.
    void leave(const Entered& entered) {
        path_.pop_back();
        if (!entered.drawn) {
            --hidden_;
            return;
        }
        styles_.pop_back();
        inline_.pop_back();
    }

    // Counts every box. The first one over kMaxBoxes sets full_ and logs the warning once; after
    // that, enter, appendDrawn and takeBox all refuse.
    bool takeBox() {
        if (full_) {
            return false;
        }
        if (++boxes_ > HtmlDocument::kMaxBoxes) {
            full_ = true;
            Log::warning("Web page: more than " + std::to_string(HtmlDocument::kMaxBoxes) +
                         " boxes; the rest is not drawn");
            return false;
        }
        return true;
    }

    // Text gathered before the block goes into the enclosing block first, which keeps the order.
    // If no box is left, the block's content is hidden instead, and openedHidden_ records this so
    // closeBlock undoes exactly that.
    void openBlock() {
        flushDrawn();
        if (!takeBox()) {
            ++hidden_;
            openedHidden_.push_back(true);
            return;
        }
        openedHidden_.push_back(false);
        HtmlBox block;
        block.style = styles_.back();
        blocks_.back()->children.push_back(std::move(block));
        // Children are only ever added to blocks_.back(), the innermost open block, so the outer
        // blocks' children vectors are not appended to while their pointers sit on the stack.
        blocks_.push_back(&blocks_.back()->children.back());
    }

    void closeBlock() {
        const bool wasHidden = openedHidden_.back();
        openedHidden_.pop_back();
        if (wasHidden) {
            --hidden_;
            return;
        }
        // Text gathered inside the block becomes its last child before the block is closed.
        flushDrawn();
        blocks_.pop_back();
    }

    void appendDrawn(std::string_view text) {
        // The check is made before appending, so one append can go past kMaxBoxText; flushDrawn
        // cuts it back.
        if (hidden_ > 0 || full_ || drawn_.size() > HtmlDocument::kMaxBoxText) {
            return;
        }
        const std::size_t before = drawn_.size();
        appendCollapsed(drawn_, text);
        if (drawn_.size() == before) {
            return;
        }
        const InlineStyle& style = inline_.back();
        // Adjacent stretches with the same colour, background and link merge into one: "x<b>y</b>"
        // with an unchanged colour makes a single span.
        if (!spans_.empty() && spans_.back().end == before && spans_.back().color == style.color &&
            spans_.back().background == style.background && spans_.back().link == style.link) {
            spans_.back().end = drawn_.size();
        } else {
            spans_.push_back(HtmlSpan{before, drawn_.size(), style.color, style.background, style.link});
        }
    }

    void addImage(const xmlNode& node) {
        // Text before the image becomes its own box, so the image is placed after it.
        flushDrawn();
        if (!takeBox()) {
            return;
        }
        HtmlBox image;
        image.kind = HtmlBox::Kind::Image;
        image.style = styles_.back();
        image.link = inline_.back().link;
        // A positive width or height from the style wins; otherwise the element's attribute is
        // used.
        image.imageWidth = imageWidth_.value > 0 ? imageWidth_ : attributeLength(node, "width");
        image.imageHeight = imageHeight_.value > 0 ? imageHeight_ : attributeLength(node, "height");
        if (auto src = attribute(node, "src")) {
            if (auto url = Url::resolve(pageUrl_, trimmed(*src)); url && Url::isHttp(*url)) {
                image.imageUrl = *url;
                auto& images = document_.images;
                // Addresses are listed once. A repeated address keeps its URL even after the
                // limit, because it is already listed.
                if (std::find(images.begin(), images.end(), *url) == images.end()) {
                    if (images.size() < HtmlDocument::kMaxImages) {
                        images.push_back(*url);
                    } else {
                        image.imageUrl.clear();  // past the limit: a placeholder only
                    }
                }
            }
        }
        blocks_.back()->children.push_back(std::move(image));
    }

    HtmlDocument& document_;
    const std::string& pageUrl_;
    const HtmlStyleSheet& sheet_;
    std::string current_;
    // The drawing: the elements open, their styles, the blocks open and the text gathered.
    std::vector<HtmlElementFacts> path_;
    std::vector<HtmlBoxStyle> styles_;
    std::vector<InlineStyle> inline_;
    std::vector<HtmlBox*> blocks_;
    std::vector<bool> openedHidden_;
    std::string drawn_;
    std::vector<HtmlSpan> spans_;
    HtmlLength imageWidth_;
    HtmlLength imageHeight_;
    // Depth of the undrawn elements currently open; drawn text and new boxes are suppressed while
    // it is above zero.
    int hidden_ = 0;
    std::size_t boxes_ = 0;
    bool full_ = false;
};

}  // namespace

namespace {

// Keeps the parser's tree within HtmlDocument::kMaxNesting levels, as browsers keep theirs: an
// element that would open deeper closes the deepest one open and takes its place beside it, so
// what follows still reaches the tree (the tree builder underneath would stop the whole page
// there). Wraps the tree builder's element callbacks; the parser's own element stack goes on
// nesting, so each element the parser ends is known by whether it is still open in the tree.
class NestingLimit {
public:
    // Saves the tree builder's callbacks and installs the wrappers. _private points here, so the
    // object must outlive the parse.
    explicit NestingLimit(htmlParserCtxtPtr parser)
        : start_(parser->sax->startElement), end_(parser->sax->endElement) {
        parser->_private = this;
        parser->sax->startElement = &NestingLimit::started;
        parser->sax->endElement = &NestingLimit::ended;
    }

    bool limited() const { return limited_; }

private:
    static NestingLimit& of(void* context) {
        return *static_cast<NestingLimit*>(static_cast<htmlParserCtxtPtr>(context)->_private);
    }

    static void started(void* context, const xmlChar* name, const xmlChar** attributes) {
        auto* parser = static_cast<htmlParserCtxtPtr>(context);
        NestingLimit& limit = of(context);
        // At the depth limit, the deepest tree node is closed through the saved end callback and
        // marked as out of the tree, so the parser's later end for it is swallowed. The new
        // element then opens beside it.
        if (parser->nodeNr >= static_cast<int>(HtmlDocument::kMaxNesting) && !limit.inTree_.empty() &&
            limit.inTree_.back() && parser->node != nullptr) {
            limit.end_(context, parser->node->name);
            limit.inTree_.back() = false;
            limit.limited_ = true;
        }
        limit.start_(context, name, attributes);
        limit.inTree_.push_back(true);
    }

    static void ended(void* context, const xmlChar* name) {
        NestingLimit& limit = of(context);
        // An end with no recorded start is passed through to the tree builder.
        bool inTree = true;
        if (!limit.inTree_.empty()) {
            inTree = limit.inTree_.back();
            limit.inTree_.pop_back();
        }
        if (inTree) {
            limit.end_(context, name);
        }
    }

    startElementSAXFunc start_;
    endElementSAXFunc end_;
    // For each element the parser has open, outermost first: whether the tree still has it open.
    std::vector<bool> inTree_;
    bool limited_ = false;
};

}  // namespace

HtmlDocument HtmlDocument::parse(std::string_view bytes, const std::string& pageUrl) {
    HtmlDocument document;
    // libxml takes an int length, so input larger than INT_MAX is refused along with empty input;
    // both give an empty document.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return document;
    }
    // Recovers from broken markup, reports no errors or warnings, and fetches nothing from the
    // network.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    htmlParserCtxtPtr parser = htmlNewParserCtxt();
    if (parser == nullptr || parser->sax == nullptr) {
        htmlFreeParserCtxt(parser);
        return document;
    }
    const NestingLimit nesting(parser);
    // UTF-8 unless the page says otherwise.
    htmlDocPtr parsed = htmlCtxtReadMemory(parser, bytes.data(), static_cast<int>(bytes.size()),
                                           pageUrl.c_str(), "UTF-8", options);
    // The parsed tree outlives the context. limited() reads the wrapper's own flag, so it can
    // still be read after this.
    htmlFreeParserCtxt(parser);
    if (parsed == nullptr) {
        return document;
    }
    if (nesting.limited()) {
        Log::warning("Web page: elements nested deeper than " + std::to_string(kMaxNesting) +
                     " levels are placed beside the deepest");
    }
    HtmlStyleSheet sheet;
    // Every sheet is gathered before the walk, so a style element late in the page also applies to
    // earlier elements.
    collectStyles(xmlDocGetRootElement(parsed), sheet);
    Reader reader(document, pageUrl, sheet);
    reader.walk(xmlDocGetRootElement(parsed));
    // Ends the last paragraph and the last text box, which no closing element flushed.
    reader.flush();
    reader.flushDrawn();
    xmlFreeDoc(parsed);
    return document;
}

namespace {

// Recurses through the whole box tree, shifting both box links and span links and leaving 0 (no
// link) alone.
void renumberLinks(HtmlBox& box, std::size_t offset) {
    if (box.link != 0) {
        box.link += offset;
    }
    for (HtmlSpan& span : box.spans) {
        if (span.link != 0) {
            span.link += offset;
        }
    }
    for (HtmlBox& child : box.children) {
        renumberLinks(child, offset);
    }
}

}  // namespace

void HtmlDocument::append(HtmlDocument frame) {
    // The frame's link n becomes offset + n: with 3 page links, the frame's link 1 becomes 4,
    // matching its position after the page's links.
    const std::size_t offset = links.size();
    for (auto& paragraph : frame.paragraphs) {
        paragraphs.push_back(std::move(paragraph));
    }
    for (auto& link : frame.links) {
        links.push_back(std::move(link));
    }
    for (auto& image : frame.images) {
        // The frame's images go through the same de-duplication and kMaxImages limit as the page's
        // own.
        if (images.size() < kMaxImages && std::find(images.begin(), images.end(), image) == images.end()) {
            images.push_back(std::move(image));
        }
    }
    renumberLinks(frame.body, offset);
    // The frame's body becomes one more child block of the page's body, after the page's content.
    body.children.push_back(std::move(frame.body));
}

}  // namespace platform
