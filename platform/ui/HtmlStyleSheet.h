#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/HtmlBox.h"

namespace platform {

// What an element is to a selector: its name (lower case), its id and its classes.
struct HtmlElementFacts {
    std::string name;
    std::string id;
    std::vector<std::string> classes;
};

enum class HtmlDisplay { Block, Inline, None };

// The values a rule or a style attribute declares, each absent unless declared. A font size in
// per cent or em is of the font size the element inherits; another length in em, of the element's
// own font size.
struct HtmlDeclarations {
    std::optional<Color> color;
    std::optional<Color> background;
    std::optional<HtmlLength> fontSize;
    std::optional<bool> bold;
    std::array<std::optional<HtmlLength>, 4> margin;  // top, right, bottom, left
    std::array<std::optional<HtmlLength>, 4> padding;
    std::optional<HtmlDisplay> display;
    std::optional<HtmlLength> width;
    std::optional<HtmlLength> height;

    // Takes every value the later declarations declare.
    void mergeFrom(const HtmlDeclarations& later);
};

// The small part of CSS the web view draws with. Selectors: an element name, .class, #id, those
// combined ("p.meta#x"), and descendants of those ("main .meta"); a selector with anything else
// (":hover", "a > b", "[x]", "*") is left out with its rule, and so are at-rules ("@media").
// Properties: color, background and background-color (a colour only), font-size (px, pt, em,
// rem, %), font-weight, margin and padding with their sides (px, pt, em, %), display (none,
// block, inline, inline-block), width and height. Colours: #rgb, #rrggbb, rgb(), rgba() and a
// few names. A value that cannot be read is left out; lengths are kept within sane bounds.
// Malformed text gives fewer rules, never a failure; at most kMaxRules selectors are kept.
class HtmlStyleSheet {
public:
    static constexpr std::size_t kMaxRules = 512;
    static constexpr std::size_t kMaxSelectorParts = 4;

    // Reads the text's rules and adds them after those already held.
    void add(std::string_view css);
    // The values of the matching rules, in the order of their specificity and then of the sheet.
    // path: the element's ancestors from the root, then the element itself, last.
    HtmlDeclarations declarationsFor(const std::vector<HtmlElementFacts>& path) const;
    std::size_t ruleCount() const { return rules_.size(); }

    // The declarations of a style attribute or of a rule's body ("color:#888;margin:0 auto").
    static HtmlDeclarations parseDeclarations(std::string_view text);
    static std::optional<Color> parseColor(std::string_view text);
    // A length in px, pt, em, rem or %; a bare 0 too.
    static std::optional<HtmlLength> parseLength(std::string_view text);

private:
    struct Compound {
        std::string name;
        std::string id;
        std::vector<std::string> classes;
    };
    struct Rule {
        std::vector<Compound> selector;  // outermost first
        int specificity = 0;
        std::size_t order = 0;
        HtmlDeclarations declarations;
    };

    static std::optional<std::vector<Compound>> parseSelector(std::string_view text);
    static bool matches(const Compound& compound, const HtmlElementFacts& element);
    static bool matches(const std::vector<Compound>& selector, const std::vector<HtmlElementFacts>& path);

    std::vector<Rule> rules_;
};

}  // namespace platform
