#include "platform/ui/TextMetrics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The characters decoded and looked at by line breaking, in this process (TextMetrics::steps).
std::atomic<std::uint64_t> stepsTaken{0};

// Advances are counted in twentieths of the font size (a wide character 20, any other 11), so
// that a run's width is one multiplication of an exact integer and never depends on the order
// in which advances were added up.
constexpr std::int64_t kWideUnits = 20;
constexpr std::int64_t kNarrowUnits = 11;
constexpr double kUnitsPerEm = 20;

struct WideRange {
    char32_t first;
    char32_t last;
};

// East Asian wide and full-width characters.
constexpr WideRange kWideRanges[] = {
    {0x1100, 0x115F},    // hangul leading jamo
    {0x2E80, 0x303F},    // CJK radicals, Kangxi radicals, CJK symbols and punctuation
    {0x3041, 0x33FF},    // kana, bopomofo, hangul compatibility jamo, enclosed CJK, CJK compatibility
    {0x3400, 0x4DBF},    // CJK ideographs extension A
    {0x4E00, 0x9FFF},    // CJK unified ideographs
    {0xA960, 0xA97F},    // hangul jamo extended A
    {0xAC00, 0xD7A3},    // hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE10, 0xFE19},    // vertical forms
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF01, 0xFF60},    // full-width ASCII forms
    {0xFFE0, 0xFFE6},    // full-width signs
    {0x20000, 0x2FFFD},  // CJK ideographs, supplementary plane
    {0x30000, 0x3FFFD},  // CJK ideographs, tertiary plane
};

struct Glyph {
    char32_t c = 0;
    std::size_t offset = 0;  // of its first byte in the text
    std::int64_t units = 0;
};

bool isControl(char32_t c) {
    return c < 0x20 || c == 0x7F;
}

bool isSpaceGlyph(const Glyph& g) {
    return g.c == U' ';
}

bool isLineEnd(char32_t c) {
    return c == U'\n' || c == U'\r';
}

// Punctuation that closes what it follows: it never starts a line.
constexpr std::u32string_view kClosingPunctuation = U"。、，．）！？：；》」』】〕〉〗〙］｝”’｡､…)]},.!?;:";
// Punctuation that opens what comes after it: it never ends a line.
constexpr std::u32string_view kOpeningPunctuation = U"（《「『【〔〈〖〘［｛“‘([{";
// The characters of a URL after which it reads well broken.
constexpr std::u32string_view kUrlSeparators = U"/?&=-.";

bool isClosingPunctuation(char32_t c) {
    return kClosingPunctuation.find(c) != std::u32string_view::npos;
}

bool isOpeningPunctuation(char32_t c) {
    return kOpeningPunctuation.find(c) != std::u32string_view::npos;
}

bool isUrlSeparator(char32_t c) {
    return kUrlSeparators.find(c) != std::u32string_view::npos;
}

std::int64_t unitsOf(char32_t c) {
    if (isControl(c)) {
        return 0;
    }
    return TextMetrics::isWide(c) ? kWideUnits : kNarrowUnits;
}

double widthOf(std::int64_t units, const Font& font) {
    return static_cast<double>(units) * font.size() / kUnitsPerEm;
}

// The character starting at text[i]; length receives its byte count. Overlong forms, surrogates
// and values past U+10FFFF are invalid. A byte that does not begin a valid sequence reads as
// U+FFFD of length 1, so decoding goes on at the next byte.
char32_t decodeAt(std::string_view text, std::size_t i, std::size_t& length) {
    const auto byteAt = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byteAt(i);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t count = 0;
    char32_t c = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        count = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        count = 3;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        count = 4;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kReplacement;
    }
    if (count > text.size() - i) {
        return kReplacement;
    }
    for (std::size_t k = 1; k < count; ++k) {
        const unsigned char next = byteAt(i + k);
        if (next < low || next > high) {
            return kReplacement;
        }
        low = 0x80;
        high = 0xBF;
        c = (c << 6) | (next & 0x3F);
    }
    length = count;
    return c;
}

std::vector<Glyph> decode(std::string_view text) {
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = 1;
        const char32_t c = decodeAt(text, i, length);
        glyphs.push_back(Glyph{c, i, unitsOf(c)});
        i += length;
    }
    stepsTaken.fetch_add(glyphs.size(), std::memory_order_relaxed);
    return glyphs;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The glyphs of a text as line breaking sees them: each look at one is a step of its work, so the
// count (TextMetrics::steps) covers every pass over them, however it is written.
class CountedGlyphs {
public:
    explicit CountedGlyphs(const std::vector<Glyph>& glyphs) : glyphs_(glyphs) {}

    const Glyph& operator[](std::size_t k) const {
        ++steps_;
        return glyphs_[k];
    }
    std::size_t size() const { return glyphs_.size(); }
    std::uint64_t steps() const { return steps_; }

private:
    const std::vector<Glyph>& glyphs_;
    mutable std::uint64_t steps_ = 0;
};

// Greedy line filling, one paragraph (text between line ends) at a time. The text is taken in
// segments: a word (a run of narrow non-space characters in word wrap; one character otherwise
// or when wide) with the spaces that follow it. Punctuation binds across segments: a closing
// mark joins the segment before it and an opening mark the one after it, so that neither
// stands at the wrong end of a line. A segment that does not fit moves to the next line, and
// the spaces before it are dropped with the break. A word longer than a whole line is broken
// after the last URL separator that fits, else between characters, with closing punctuation
// hanging past the edge rather than starting the next line.
class LineBreaker {
public:
    LineBreaker(const CountedGlyphs& glyphs, std::size_t textSize, const Font& font, double maxWidth,
                LineBreak mode, std::size_t maxLines)
        : glyphs_(glyphs),
          textSize_(textSize),
          font_(font),
          maxWidth_(maxWidth),
          mode_(mode),
          maxLines_(maxLines) {
        unitsBefore_.reserve(glyphs.size() + 1);
        unitsBefore_.push_back(0);
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            unitsBefore_.push_back(unitsBefore_.back() + glyphs[k].units);
        }
    }

    bool full() const { return lines_.size() >= maxLines_; }
    std::vector<TextLine> takeLines() { return std::move(lines_); }

    void layoutParagraph(std::size_t begin, std::size_t end) {
        std::size_t lineStart = begin;
        std::size_t contentEnd = begin;  // the line so far is [lineStart, contentEnd)
        std::int64_t lineUnits = 0;
        std::int64_t spaceUnits = 0;  // spaces after contentEnd, measured only if text follows
        bool hasContent = false;
        // The end of the word last found: a word's remainder after a break ends where it did.
        std::size_t knownWordEnd = begin;
        std::size_t i = begin;
        while (i < end && !full()) {
            const std::size_t wordEnd = i < knownWordEnd ? knownWordEnd : segmentWordEnd(i, end);
            knownWordEnd = wordEnd;
            std::size_t segmentEnd = wordEnd;
            std::int64_t trailingUnits = 0;
            while (segmentEnd < end && isSpaceGlyph(glyphs_[segmentEnd])) {
                trailingUnits += glyphs_[segmentEnd].units;
                ++segmentEnd;
            }
            const std::int64_t wordUnits = unitsIn(i, wordEnd);
            if (fits(lineUnits + spaceUnits + wordUnits)) {
                if (wordEnd > i) {
                    lineUnits += spaceUnits + wordUnits;
                    contentEnd = wordEnd;
                    hasContent = true;
                    spaceUnits = trailingUnits;
                } else {
                    spaceUnits += trailingUnits;  // spaces at the start of the paragraph
                }
                i = segmentEnd;
                continue;
            }
            if (hasContent) {
                finishLine(lineStart, contentEnd, lineUnits);
                lineStart = contentEnd = i;
                lineUnits = spaceUnits = 0;
                hasContent = false;
                continue;
            }
            // The word does not fit even on a line of its own: break it, placing at least one
            // character so that the layout always moves on.
            const std::size_t split = splitOfLongWord(i, wordEnd, spaceUnits);
            finishLine(lineStart, split, spaceUnits + unitsIn(i, split));
            i = split == wordEnd ? segmentEnd : split;
            lineStart = contentEnd = i;
            lineUnits = spaceUnits = 0;
        }
        // An empty or all-space paragraph still makes a line; after a break, only text does.
        if (hasContent || lineStart == begin) {
            finishLine(lineStart, contentEnd, lineUnits);
        }
    }

private:
    // Whether a line may break between glyph k - 1 and glyph k (neither of them a space).
    bool canBreakBefore(std::size_t k) const {
        const char32_t before = glyphs_[k - 1].c;
        const char32_t after = glyphs_[k].c;
        if (isClosingPunctuation(after) || isOpeningPunctuation(before)) {
            return false;
        }
        return mode_ == LineBreak::CharWrap || TextMetrics::isWide(before) || TextMetrics::isWide(after);
    }

    std::size_t segmentWordEnd(std::size_t i, std::size_t end) const {
        if (i == end || isSpaceGlyph(glyphs_[i])) {
            return i;
        }
        std::size_t j = i + 1;
        while (j < end && !isSpaceGlyph(glyphs_[j]) && !canBreakBefore(j)) {
            ++j;
        }
        return j;
    }

    // Where the word [i, wordEnd), too long for a line of its own, ends its first line: after
    // the most characters that fit (at least one), moved back to just after the last URL
    // separator among them when there is one past the first character, or back before an
    // opening mark; closing marks just after it hang on the line.
    std::size_t splitOfLongWord(std::size_t i, std::size_t wordEnd, std::int64_t spaceUnits) const {
        std::size_t split = i;
        std::int64_t units = spaceUnits;
        do {
            units += glyphs_[split].units;
            ++split;
        } while (split < wordEnd && fits(units + glyphs_[split].units));
        if (split == wordEnd) {
            return split;
        }
        for (std::size_t k = split; k >= i + 2; --k) {
            if (isUrlSeparator(glyphs_[k - 1].c)) {
                split = k;
                break;
            }
        }
        while (split >= i + 2 && isOpeningPunctuation(glyphs_[split - 1].c)) {
            --split;
        }
        while (split < wordEnd && isClosingPunctuation(glyphs_[split].c)) {
            ++split;
        }
        return split;
    }

    std::int64_t unitsIn(std::size_t begin, std::size_t end) const {
        return unitsBefore_[end] - unitsBefore_[begin];
    }

    bool fits(std::int64_t units) const { return widthOf(units, font_) <= maxWidth_; }

    void finishLine(std::size_t begin, std::size_t end, std::int64_t units) {
        if (full()) {
            return;
        }
        TextLine line;
        line.start = begin < glyphs_.size() ? glyphs_[begin].offset : textSize_;
        line.width = widthOf(units, font_);
        for (std::size_t k = begin; k < end; ++k) {
            appendUtf8(line.text, glyphs_[k].c);
        }
        lines_.push_back(std::move(line));
    }

    const CountedGlyphs& glyphs_;
    std::size_t textSize_;
    const Font& font_;
    double maxWidth_;
    LineBreak mode_;
    std::size_t maxLines_;
    // The advance units of the glyphs before each glyph (and of them all, last).
    std::vector<std::int64_t> unitsBefore_;
    std::vector<TextLine> lines_;
};

}  // namespace

std::uint64_t TextMetrics::steps() {
    return stepsTaken.load(std::memory_order_relaxed);
}

double TextMetrics::lineHeight(const Font& font) {
    // s × 6 / 5 rounds once (1.2 itself is not exact), so a whole 1.2 × s is never floored one down.
    return std::floor(font.size() * 6 / 5);
}

bool TextMetrics::isWide(char32_t c) {
    return std::any_of(std::begin(kWideRanges), std::end(kWideRanges),
                       [c](const WideRange& r) { return c >= r.first && c <= r.last; });
}

double TextMetrics::advance(char32_t c, const Font& font) {
    return widthOf(unitsOf(c), font);
}

double TextMetrics::lineWidth(std::string_view text, const Font& font) {
    std::int64_t units = 0;
    for (const Glyph& g : decode(text)) {
        units += g.units;
    }
    return widthOf(units, font);
}

TextLayout TextMetrics::layoutLines(std::string_view text, const Font& font, Size box, LineBreak mode,
                                    int numberOfLines) {
    TextLayout layout;
    layout.lineHeight = lineHeight(font);
    if (text.empty()) {
        return layout;
    }
    const bool limitedWidth = std::isfinite(box.width) && box.width > 0;
    const double maxWidth = limitedWidth ? box.width : std::numeric_limits<double>::infinity();
    std::size_t maxLines =
        numberOfLines > 0 ? static_cast<std::size_t>(numberOfLines) : std::numeric_limits<std::size_t>::max();
    if (std::isfinite(box.height) && box.height > 0 && layout.lineHeight > 0) {
        const double fitting = std::floor(box.height / layout.lineHeight);
        if (fitting < static_cast<double>(maxLines)) {
            maxLines = std::max<std::size_t>(1, static_cast<std::size_t>(fitting));
        }
    }

    const std::vector<Glyph> decoded = decode(text);
    const CountedGlyphs glyphs(decoded);
    LineBreaker breaker(glyphs, text.size(), font, maxWidth, mode, maxLines);
    std::size_t begin = 0;
    while (!breaker.full()) {
        std::size_t end = begin;
        while (end < glyphs.size() && !isLineEnd(glyphs[end].c)) {
            ++end;
        }
        breaker.layoutParagraph(begin, end);
        if (end == glyphs.size()) {
            break;
        }
        begin = end + 1;
        if (glyphs[end].c == U'\r' && begin < glyphs.size() && glyphs[begin].c == U'\n') {
            ++begin;  // "\r\n" is one line end
        }
    }
    layout.lines = breaker.takeLines();
    stepsTaken.fetch_add(glyphs.steps(), std::memory_order_relaxed);

    double widest = 0;
    for (const TextLine& line : layout.lines) {
        widest = std::max(widest, line.width);
    }
    layout.size.width = std::min(widest, maxWidth);
    layout.size.height = static_cast<double>(layout.lines.size()) * layout.lineHeight;
    return layout;
}

TextLine TextMetrics::truncatedTail(const TextLine& line, const Font& font, double maxWidth) {
    if (!std::isfinite(maxWidth) || maxWidth <= 0 || line.width <= maxWidth) {
        return line;
    }
    constexpr char32_t kEllipsis = U'…';
    const std::int64_t ellipsisUnits = unitsOf(kEllipsis);
    const std::vector<Glyph> glyphs = decode(line.text);
    std::size_t kept = 0;
    std::int64_t units = 0;
    while (kept < glyphs.size() && widthOf(units + glyphs[kept].units + ellipsisUnits, font) <= maxWidth) {
        units += glyphs[kept].units;
        ++kept;
    }
    while (kept > 0 && isSpaceGlyph(glyphs[kept - 1])) {
        --kept;
        units -= glyphs[kept].units;
    }
    TextLine cut;
    cut.start = line.start;
    for (std::size_t k = 0; k < kept; ++k) {
        appendUtf8(cut.text, glyphs[k].c);
    }
    appendUtf8(cut.text, kEllipsis);
    cut.width = widthOf(units + ellipsisUnits, font);
    return cut;
}

Size TextMetrics::sizeWithFont(std::string_view text, const Font& font, Size box, LineBreak mode,
                               int numberOfLines) {
    return layoutLines(text, font, box, mode, numberOfLines).size;
}

}  // namespace platform
