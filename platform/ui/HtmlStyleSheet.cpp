/*
 * Reads a small subset of CSS into rules and answers which declared values apply to an element,
 * given its chain of ancestors. Text is split into words and numbers by local helpers. Each
 * property is turned into optional fields of HtmlDeclarations, where a field left absent means
 * "not declared". add strips comments, skips at-rules and nested blocks, and keeps each
 * comma-separated selector as its own Rule with a specificity and its sheet order. declarationsFor
 * matches every rule against the path, sorts the matches by specificity, and merges them so that
 * later and stronger rules overwrite earlier ones.
 */
#include "platform/ui/HtmlStyleSheet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <utility>

namespace platform {

namespace {

// Lengths beyond this many points (or per cent) are taken as this many.
constexpr double kCssLargestLength = 2000;
// Em and rem lengths are capped at this many em, so a huge multiplier cannot blow up font sizes.
constexpr double kCssLargestEms = 100;
// CSS defines 96 px per 72 pt, so 12pt becomes 16 px.
constexpr double kCssPointsPerPt = 4.0 / 3;

bool cssIsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view cssTrim(std::string_view text) {
    while (!text.empty() && cssIsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && cssIsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Only ASCII letters are folded; other bytes, including UTF-8 ones, are copied unchanged.
std::string cssLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

// The parts of the text between white space.
std::vector<std::string_view> cssWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && cssIsSpace(text[at])) {
            ++at;
        }
        const std::size_t start = at;
        // A function's arguments ("rgb(1, 2, 3)") stay in one word.
        int depth = 0;
        // depth counts open parentheses, so white space inside "rgb(1, 2, 3)" does not end the
        // word; an unbalanced "(" keeps the rest of the text in one word.
        while (at < text.size() && (depth > 0 || !cssIsSpace(text[at]))) {
            depth += text[at] == '(' ? 1 : text[at] == ')' ? -1 : 0;
            ++at;
        }
        if (at > start) {
            words.push_back(text.substr(start, at - start));
        }
    }
    return words;
}

std::string cssWithoutComments(std::string_view css) {
    std::string out;
    out.reserve(css.size());
    std::size_t at = 0;
    while (at < css.size()) {
        const std::size_t open = css.find("/*", at);
        if (open == std::string_view::npos) {
            out.append(css.substr(at));
            break;
        }
        out.append(css.substr(at, open - at));
        const std::size_t close = css.find("*/", open + 2);
        at = close == std::string_view::npos ? css.size() : close + 2;
    }
    return out;
}

// The whole text must be a number, with no leading or trailing white space or unit.
// std::from_chars also rejects a leading "+".
std::optional<double> cssNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", so the finiteness check keeps those out of lengths and
    // colours.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Only these names plus "transparent" are known; callers pass already lower-cased text, so "Red"
// matches after cssLower.
std::optional<Color> cssNamedColor(const std::string& name) {
    static const std::pair<const char*, std::array<int, 3>> kNames[] = {
        {"black", {0, 0, 0}},          {"white", {255, 255, 255}},     {"red", {255, 0, 0}},
        {"green", {0, 128, 0}},        {"blue", {0, 0, 255}},          {"gray", {128, 128, 128}},
        {"grey", {128, 128, 128}},     {"silver", {192, 192, 192}},    {"orange", {255, 165, 0}},
        {"yellow", {255, 255, 0}},     {"navy", {0, 0, 128}},          {"purple", {128, 0, 128}},
        {"darkgray", {169, 169, 169}}, {"lightgray", {211, 211, 211}},
    };
    for (const auto& [known, rgb] : kNames) {
        if (name == known) {
            return Color::fromBytes(rgb[0], rgb[1], rgb[2]);
        }
    }
    if (name == "transparent") {
        return Color::clear();
    }
    return std::nullopt;
}

// The four sides of a margin or padding shorthand: one to four lengths.
std::optional<std::array<HtmlLength, 4>> cssSides(std::string_view value) {
    // "auto" is stored as a default HtmlLength, so "0 auto" gives zero margins on every side.
    std::vector<HtmlLength> lengths;
    for (std::string_view word : cssWords(value)) {
        if (cssLower(word) == "auto") {
            lengths.push_back(HtmlLength{});
        } else if (auto length = HtmlStyleSheet::parseLength(word)) {
            lengths.push_back(*length);
        } else {
            return std::nullopt;
        }
    }
    // The usual CSS shorthand order, top, right, bottom, left: two values give top/bottom and
    // right/left; three give top, right/left, bottom. Five or more words, like none, reject the
    // whole value.
    switch (lengths.size()) {
        case 1:
            return std::array<HtmlLength, 4>{lengths[0], lengths[0], lengths[0], lengths[0]};
        case 2:
            return std::array<HtmlLength, 4>{lengths[0], lengths[1], lengths[0], lengths[1]};
        case 3:
            return std::array<HtmlLength, 4>{lengths[0], lengths[1], lengths[2], lengths[1]};
        case 4:
            return std::array<HtmlLength, 4>{lengths[0], lengths[1], lengths[2], lengths[3]};
        default:
            return std::nullopt;
    }
}

// A margin or padding of one side: never negative here.
std::optional<HtmlLength> cssSide(std::string_view value) {
    // parseLength clamps at zero, so "-5px" becomes 0.
    if (cssLower(cssTrim(value)) == "auto") {
        return HtmlLength{};
    }
    return HtmlStyleSheet::parseLength(value);
}

// Sets the fields of out that the property declares. An unknown property or an unreadable value
// leaves out unchanged, so an earlier valid declaration of the same property in the same text
// survives a later bad one.
void cssDeclare(HtmlDeclarations& out, const std::string& property, std::string_view value) {
    static const char* const kSides[] = {"top", "right", "bottom", "left"};
    if (property == "color") {
        if (auto color = HtmlStyleSheet::parseColor(value)) {
            out.color = color;
        }
    } else if (property == "background-color" || property == "background") {
        // The shorthand's colour, wherever it stands among its words.
        for (std::string_view word : cssWords(value)) {
            // The first word that reads as a colour wins, so "url(x.png) #fff no-repeat" gives
            // white, and a background with no colour word declares nothing.
            if (auto color = HtmlStyleSheet::parseColor(word)) {
                out.background = color;
                break;
            }
        }
    } else if (property == "font-size") {
        // A zero font size, including a bare "0", is ignored.
        if (auto size = HtmlStyleSheet::parseLength(value); size && size->value > 0) {
            out.fontSize = size;
        }
    } else if (property == "font-weight") {
        const std::string weight = cssLower(cssTrim(value));
        if (weight == "bold" || weight == "bolder") {
            out.bold = true;
        } else if (weight == "normal" || weight == "lighter") {
            out.bold = false;
        } else if (auto number = cssNumber(weight)) {
            // Numeric weights follow CSS, where 600 and above is bold: 700 is bold, 400 is not.
            out.bold = *number >= 600;
        }
    } else if (property == "margin" || property == "padding") {
        if (auto sides = cssSides(value)) {
            // Only sides that the shorthand yields are written, but cssSides always yields all
            // four, so a shorthand overrides every earlier side.
            auto& target = property == "margin" ? out.margin : out.padding;
            for (std::size_t i = 0; i < 4; ++i) {
                target[i] = (*sides)[i];
            }
        }
    } else if (property == "display") {
        const std::string display = cssLower(cssTrim(value));
        if (display == "none") {
            out.display = HtmlDisplay::None;
        } else if (display == "block" || display == "list-item" || display == "flex") {
            out.display = HtmlDisplay::Block;
        } else if (display == "inline" || display == "inline-block") {
            out.display = HtmlDisplay::Inline;
        }
    } else if (property == "width" || property == "height") {
        // Zero or negative widths and heights, which clamp to zero, are not declared.
        if (auto length = HtmlStyleSheet::parseLength(value); length && length->value > 0) {
            (property == "width" ? out.width : out.height) = length;
        }
    } else {
        // Matches "margin-top" through "padding-left" by building each name. A property matching
        // none of them falls through without effect.
        for (std::size_t i = 0; i < 4; ++i) {
            if (property == std::string("margin-") + kSides[i]) {
                if (auto side = cssSide(value)) {
                    out.margin[i] = side;
                }
            } else if (property == std::string("padding-") + kSides[i]) {
                if (auto side = cssSide(value)) {
                    out.padding[i] = side;
                }
            }
        }
    }
}

// Where the block that opens at `open` ("{") ends: just past its "}", or the end of the text.
std::size_t cssBlockEnd(std::string_view css, std::size_t open) {
    // Starts at the "{" itself, so depth is 1 after the first step; inner blocks, as in an @media
    // body, are skipped whole.
    int depth = 0;
    for (std::size_t at = open; at < css.size(); ++at) {
        if (css[at] == '{') {
            ++depth;
        } else if (css[at] == '}' && --depth == 0) {
            return at + 1;
        }
    }
    return css.size();
}

}  // namespace

// A later value replaces an earlier one only where the later one is present. Repeated merges
// therefore layer rules, and the last declarer of each field wins.
void HtmlDeclarations::mergeFrom(const HtmlDeclarations& later) {
    const auto take = [](auto& mine, const auto& theirs) {
        if (theirs) {
            mine = theirs;
        }
    };
    take(color, later.color);
    take(background, later.background);
    take(fontSize, later.fontSize);
    take(bold, later.bold);
    for (std::size_t i = 0; i < 4; ++i) {
        take(margin[i], later.margin[i]);
        take(padding[i], later.padding[i]);
    }
    take(display, later.display);
    take(width, later.width);
    take(height, later.height);
}

// The unit is the run of letters and "%" at the end: "1.5em" splits into 1.5 and "em", and "12pt"
// into 12 and "pt".
std::optional<HtmlLength> HtmlStyleSheet::parseLength(std::string_view text) {
    text = cssTrim(text);
    std::size_t unitAt = text.size();
    while (unitAt > 0 && ((text[unitAt - 1] >= 'a' && text[unitAt - 1] <= 'z') ||
                          (text[unitAt - 1] >= 'A' && text[unitAt - 1] <= 'Z') || text[unitAt - 1] == '%')) {
        --unitAt;
    }
    const auto number = cssNumber(text.substr(0, unitAt));
    if (!number) {
        return std::nullopt;
    }
    const std::string unit = cssLower(text.substr(unitAt));
    HtmlLength length;
    // A unitless number is accepted only when it is zero, so "5" alone is rejected as CSS
    // requires.
    if (unit == "px" || (unit.empty() && *number == 0)) {
        length.value = *number;
    } else if (unit == "pt") {
        length.value = *number * kCssPointsPerPt;
    } else if (unit == "em" || unit == "rem") {
        // em and rem are both kept as em lengths, relative to whatever font size the caller
        // applies; % is kept as a per-cent length with its own flag.
        length = HtmlLength{*number, false, true};
    } else if (unit == "%") {
        length = HtmlLength{*number, true, false};
    } else {
        return std::nullopt;
    }
    // Negative lengths become 0; px and pt stop at kCssLargestLength, as does %, and em at
    // kCssLargestEms.
    length.value = std::clamp(length.value, 0.0, length.em ? kCssLargestEms : kCssLargestLength);
    return length;
}

std::optional<Color> HtmlStyleSheet::parseColor(std::string_view text) {
    const std::string value = cssLower(cssTrim(text));
    // The short form doubles each digit, so "#f80" reads as "ff8800".
    if ((value.size() == 4 || value.size() == 7) && value[0] == '#') {
        const std::string digits =
            value.size() == 4 ? std::string{value[1], value[1], value[2], value[2], value[3], value[3]}
                              : value.substr(1);
        int bytes[3] = {};
        for (int i = 0; i < 3; ++i) {
            const char* first = digits.data() + 2 * i;
            // Each pair of hex digits must be read completely, or the colour is rejected.
            const auto [end, error] = std::from_chars(first, first + 2, bytes[i], 16);
            if (error != std::errc() || end != first + 2) {
                return std::nullopt;
            }
        }
        return Color::fromBytes(bytes[0], bytes[1], bytes[2]);
    }
    const bool rgba = value.starts_with("rgba(");
    if ((value.starts_with("rgb(") || rgba) && value.back() == ')') {
        const std::size_t open = value.find('(');
        // The text between the parentheses: value ends with ")" and open is the index of "(",
        // hence the minus two.
        std::string_view inside = std::string_view(value).substr(open + 1, value.size() - open - 2);
        std::vector<double> parts;
        // A trailing or doubled comma leaves an empty piece, which cssNumber rejects, failing the
        // whole colour.
        while (!inside.empty()) {
            const std::size_t comma = inside.find(',');
            const auto number = cssNumber(cssTrim(inside.substr(0, comma)));
            if (!number) {
                return std::nullopt;
            }
            parts.push_back(*number);
            inside = comma == std::string_view::npos ? std::string_view() : inside.substr(comma + 1);
        }
        if (parts.size() != (rgba ? 4u : 3u)) {
            return std::nullopt;
        }
        const auto byte = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); };
        // The fourth part of rgba() is a 0-to-1 opacity scaled to a byte: 0.5 gives 128.
        const int alpha = rgba ? static_cast<int>(std::lround(std::clamp(parts[3], 0.0, 1.0) * 255)) : 255;
        return Color::fromBytes(byte(parts[0]), byte(parts[1]), byte(parts[2]), alpha);
    }
    return cssNamedColor(value);
}

// Declarations are split at ";" and each at its first ":", so "color:#888;margin:0 auto" gives two
// declarations. A piece without ":" is skipped.
HtmlDeclarations HtmlStyleSheet::parseDeclarations(std::string_view text) {
    HtmlDeclarations out;
    while (!text.empty()) {
        const std::size_t semicolon = text.find(';');
        const std::string_view declaration = text.substr(0, semicolon);
        text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view value = cssTrim(declaration.substr(colon + 1));
        // A "!important" suffix is dropped and the value is treated as an ordinary declaration.
        if (const std::size_t important = value.find('!'); important != std::string_view::npos) {
            value = cssTrim(value.substr(0, important));
        }
        cssDeclare(out, cssLower(cssTrim(declaration.substr(0, colon))), value);
    }
    return out;
}

// Each white-space separated word is one compound, so "main .meta" gives two compounds, outermost
// first.
std::optional<std::vector<HtmlStyleSheet::Compound>> HtmlStyleSheet::parseSelector(std::string_view text) {
    std::vector<Compound> selector;
    for (std::string_view word : cssWords(text)) {
        // A fifth compound rejects the whole selector rather than keeping a shorter one.
        if (selector.size() == kMaxSelectorParts) {
            return std::nullopt;
        }
        Compound compound;
        std::size_t at = 0;
        // Reads identifier characters: letters, digits, "-", "_" and any non-ASCII byte, so UTF-8
        // class names stay whole.
        const auto name = [&] {
            const std::size_t start = at;
            while (at < word.size() &&
                   (std::isalnum(static_cast<unsigned char>(word[at])) || word[at] == '-' ||
                    word[at] == '_' || static_cast<unsigned char>(word[at]) >= 0x80)) {
                ++at;
            }
            return std::string(word.substr(start, at - start));
        };
        // Only the element name is lower-cased; ids and classes are compared as written.
        compound.name = cssLower(name());
        while (at < word.size()) {
            const char kind = word[at++];
            std::string part = name();
            // Anything but ".name" or "#name" after the element name rejects the selector:
            // ":hover" fails on its ":", and a lone ">" or "*" on its first character.
            if (part.empty() || (kind != '.' && kind != '#')) {
                return std::nullopt;
            }
            if (kind == '.') {
                compound.classes.push_back(std::move(part));
            } else {
                compound.id = std::move(part);
            }
        }
        // A word with nothing to match is rejected; this is also why a stored selector is never
        // empty, which matches relies on.
        if (compound.name.empty() && compound.id.empty() && compound.classes.empty()) {
            return std::nullopt;
        }
        selector.push_back(std::move(compound));
    }
    if (selector.empty()) {
        return std::nullopt;
    }
    return selector;
}

// Walks the sheet rule by rule: the prelude runs up to the next "{" and the block ends at its
// matching "}".
void HtmlStyleSheet::add(std::string_view text) {
    const std::string css = cssWithoutComments(text);
    std::size_t at = 0;
    // The rule limit is checked here and again for each selector of a list, so a long list stops
    // exactly at kMaxRules.
    while (at < css.size() && rules_.size() < kMaxRules) {
        const std::size_t open = css.find('{', at);
        if (open == std::string::npos) {
            break;
        }
        std::string_view prelude = std::string_view(css).substr(at, open - at);
        // Text up to the last stray "}" belongs to broken earlier input, so the selector starts
        // after it.
        if (const std::size_t stray = prelude.rfind('}'); stray != std::string_view::npos) {
            prelude.remove_prefix(stray + 1);  // debris before the rule
        }
        prelude = cssTrim(prelude);
        // at moves past the whole block before any skip, so a skipped rule never leaves its body
        // to be read as a new prelude.
        const std::size_t end = cssBlockEnd(css, open);
        at = end;
        // An empty prelude, as in "{color:red}", is skipped together with its block.
        if (prelude.empty() || prelude.front() == '@') {
            continue;  // an at-rule with its block
        }
        const std::string_view body =
            std::string_view(css).substr(open + 1, end - open - 1 - (css[end - 1] == '}' ? 1 : 0));
        // A block with nested braces is not a plain declaration list and is skipped.
        if (body.find('{') != std::string_view::npos) {
            continue;
        }
        const HtmlDeclarations declarations = parseDeclarations(body);
        // Each comma-separated selector becomes its own Rule with a copy of the same declarations;
        // an unreadable one is dropped without affecting its neighbours.
        std::string_view selectors = prelude;
        while (!selectors.empty() && rules_.size() < kMaxRules) {
            const std::size_t comma = selectors.find(',');
            const std::string_view one = selectors.substr(0, comma);
            selectors = comma == std::string_view::npos ? std::string_view() : selectors.substr(comma + 1);
            auto selector = parseSelector(one);
            if (!selector) {
                continue;
            }
            // An id counts 10000, a class 100 and a name 1, summed over the compounds: "main
            // .meta" is 101 and "p.meta#x" is 10101.
            int specificity = 0;
            for (const Compound& compound : *selector) {
                specificity += (compound.id.empty() ? 0 : 10000) +
                               static_cast<int>(compound.classes.size()) * 100 +
                               (compound.name.empty() ? 0 : 1);
            }
            // order is the rule's index in rules_, which is its position in the sheet.
            rules_.push_back(Rule{std::move(*selector), specificity, rules_.size(), declarations});
        }
    }
}

// An empty name or id matches anything. Every class of the compound must be among the element's
// classes, and extra element classes do not matter.
bool HtmlStyleSheet::matches(const Compound& compound, const HtmlElementFacts& element) {
    if (!compound.name.empty() && compound.name != element.name) {
        return false;
    }
    if (!compound.id.empty() && compound.id != element.id) {
        return false;
    }
    return std::all_of(compound.classes.begin(), compound.classes.end(), [&](const std::string& cls) {
        return std::find(element.classes.begin(), element.classes.end(), cls) != element.classes.end();
    });
}

bool HtmlStyleSheet::matches(const std::vector<Compound>& selector,
                             const std::vector<HtmlElementFacts>& path) {
    // The last compound must match the element itself, not an ancestor.
    if (path.empty() || !matches(selector.back(), path.back())) {
        return false;
    }
    // Each outer part matches some ancestor, further out than the one the part inside it matched.
    std::size_t ancestor = path.size() - 1;
    // Counts part down from the second-to-last compound. Each search starts just outside the
    // previous match, so for "main .meta" the nearest ancestor named main is enough.
    for (std::size_t part = selector.size() - 1; part-- > 0;) {
        bool found = false;
        while (ancestor-- > 0) {
            if (matches(selector[part], path[ancestor])) {
                found = true;
                break;
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

// Every rule is tested against the whole path; an empty path matches nothing and gives empty
// declarations.
HtmlDeclarations HtmlStyleSheet::declarationsFor(const std::vector<HtmlElementFacts>& path) const {
    std::vector<const Rule*> matched;
    for (const Rule& rule : rules_) {
        if (matches(rule.selector, path)) {
            matched.push_back(&rule);
        }
    }
    // stable_sort keeps sheet order among equal specificities, so of two equally specific rules
    // the later one wins.
    std::stable_sort(matched.begin(), matched.end(),
                     [](const Rule* a, const Rule* b) { return a->specificity < b->specificity; });
    HtmlDeclarations out;
    // Merging from weakest to strongest lets each stronger rule overwrite the fields it declares.
    for (const Rule* rule : matched) {
        out.mergeFrom(rule->declarations);
    }
    return out;
}

}  // namespace platform
