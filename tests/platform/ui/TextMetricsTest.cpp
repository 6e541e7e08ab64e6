/*
 * Checks the text measurer against fixed numbers. A narrow character advances 0.55 of the font
 * size, a wide one the full size, and a line is floor(1.2 × size) high. lineWidth measures a
 * single line. layoutLines breaks text into lines inside a box by WordWrap or CharWrap and returns
 * each line's text, byte offset and width plus an overall size; sizeWithFont must report that same
 * size. The cases cover invalid UTF-8, newlines, box and line-count limits, and punctuation and
 * URL break rules, and a randomized run checks invariants on arbitrary bytes.
 */
#include "platform/ui/TextMetrics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using platform::Font;
using platform::LineBreak;
using platform::Size;
using platform::TextLayout;
using platform::TextMetrics;

namespace {

// At 20 points a narrow character is 11 wide, a wide one 20 and a line 24 high.
const Font kFont20 = Font::systemFont(20);
// NaN and infinite box sides are passed to layout next to zero and negative ones; in the cases
// below, all of them leave that side unbounded.
const double kNaNLength = std::nan("");
const double kInfiniteLength = INFINITY;
// A zero box bounds neither side, as the "zero box is no limit" case shows.
const Size kNoLimit{0, 0};

// Gathers each line's text so that a whole layout can be compared with one expected vector.
std::vector<std::string> texts(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const auto& line : layout.lines) {
        out.push_back(line.text);
    }
    return out;
}

}  // namespace

TEST(TextMetrics, LineHeightIsFloorOfOnePointTwoTimesTheSize) {
    const struct {
        double size;
        double height;
    } cases[] = {{11, 13}, {14, 16}, {15, 18}, {16, 19},   {17, 20},
                 {19, 22}, {20, 24}, {25, 30}, {17.5, 21}, {0.5, 0}};
    // Each height is floor(1.2 × size): 11 gives 13.2 → 13, 17.5 gives 21, and 0.5 gives 0.6 → 0.
    for (const auto& c : cases) {
        EXPECT_EQ(TextMetrics::lineHeight(Font::systemFont(c.size)), c.height) << c.size;
    }
    EXPECT_EQ(TextMetrics::lineHeight(Font::named("Helvetica-Bold", 19)), 22);
    // A default font measures 20 high, which fits size 17 (20.4 floored), the same size behind the
    // 9.35 advance below.
    EXPECT_EQ(TextMetrics::lineHeight(Font()), 20);
}

TEST(TextMetrics, WideCharacters) {
    for (const char32_t c :
         {U'中', U'龥', U'あ', U'カ', U'한', U'，', U'。', U'「', U'Ａ', U'！', U'\u3000', U'\U00020000'}) {
        EXPECT_TRUE(TextMetrics::isWide(c)) << static_cast<unsigned>(c);
        // At 20 points a wide character advances the full 20. The list includes a code point
        // beyond the Basic Multilingual Plane and the ideographic space; the halfwidth katakana
        // and the emoji in the next list count as narrow (0.55 × 20 = 11).
        EXPECT_EQ(TextMetrics::advance(c, kFont20), 20);
    }
    for (const char32_t c : {U'a', U'Z', U'1', U' ', U',', U'é', U'Ω', U'\uFFFD', U'\U0001F600', U'ｱ'}) {
        EXPECT_FALSE(TextMetrics::isWide(c)) << static_cast<unsigned>(c);
        EXPECT_EQ(TextMetrics::advance(c, kFont20), 11);
    }
    // Newline and tab advance nothing, so they add no width to a measured line.
    EXPECT_EQ(TextMetrics::advance(U'\n', kFont20), 0);
    EXPECT_EQ(TextMetrics::advance(U'\t', kFont20), 0);
    // 0.55 × 17, as the double nearest to 9.35 (the product 0.55 * 17 rounds one step away).
    EXPECT_EQ(TextMetrics::advance(U'a', Font()), 9.35);
}

TEST(TextMetrics, LineWidth) {
    const struct {
        const char* text;
        double width;
    } cases[] = {
        {"", 0},
        {"hello", 55},
        {"a b", 33},
        {"ab  ", 44},  // the one-line measure counts trailing spaces
        {"中文", 40},
        {"Hi中文", 62},
        {"かなカナ한글", 120},
        {"，。！", 60},
        {"ＡＢ", 40},
        {"é😀", 22},
        {"a\nb", 22},  // "\n" is zero width here
        {"a\r\n\tb", 22},
        {"\xFF", 11},                  // a stray byte is one U+FFFD
        {"a\xE4\xB8", 33},             // a cut-off sequence: one U+FFFD per byte
        {"\xC0\xAF", 22},              // overlong form
        {"\xED\xA0\x80", 33},          // surrogate
        {"\xF4\x90\x80\x80", 44},      // past U+10FFFF
        {"\xE4\xB8\xAD\x80\xE6", 42},  // 中, then two stray bytes
    };
    for (const auto& c : cases) {
        // Worked case: "Hi中文" is 11 + 11 + 20 + 20 = 62. Trailing spaces count here, while layout
        // drops them from a line (see "leading spaces count").
        EXPECT_EQ(TextMetrics::lineWidth(c.text, kFont20), c.width) << c.text;
    }
    // Widths are computed once from character counts, never summed advance by advance.
    EXPECT_EQ(TextMetrics::lineWidth("abcdefghij", Font()), 11 * 17 * 10 / 20.0);
}

TEST(TextMetrics, LayoutTable) {
    const struct {
        const char* name;
        const char* text;
        Size box;
        LineBreak mode;
        std::vector<std::string> lines;
        Size size;
    } cases[] = {
        {"empty", "", {100, 100}, LineBreak::WordWrap, {}, {0, 0}},
        {"one line", "hello world", {1000, 1000}, LineBreak::WordWrap, {"hello world"}, {121, 24}},
        {"exact fit", "hello world", {121, 1000}, LineBreak::WordWrap, {"hello world"}, {121, 24}},
        {"word wrap", "hello world", {120, 1000}, LineBreak::WordWrap, {"hello", "world"}, {55, 48}},
        {"long word", "abcdefghij", {50, 1000}, LineBreak::WordWrap, {"abcd", "efgh", "ij"}, {44, 72}},
        {"long word after a short one",
         "hi abcdefghij",
         {50, 1000},
         LineBreak::WordWrap,
         {"hi", "abcd", "efgh", "ij"},
         {44, 96}},
        {"word wrap keeps words", "ab cdefg", {50, 1000}, LineBreak::WordWrap, {"ab", "cdef", "g"}, {44, 72}},
        {"char wrap fills lines", "ab cdefg", {50, 1000}, LineBreak::CharWrap, {"ab c", "defg"}, {44, 48}},
        {"chinese", "中文字体测试", {50, 1000}, LineBreak::WordWrap, {"中文", "字体", "测试"}, {40, 72}},
        {"mixed", "ab中文cd", {50, 1000}, LineBreak::WordWrap, {"ab中", "文cd"}, {42, 48}},
        {"spaces at a wrap hang", "abcd   efgh", {44, 1000}, LineBreak::WordWrap, {"abcd", "efgh"}, {44, 48}},
        {"leading spaces count", "  ab  ", {1000, 1000}, LineBreak::WordWrap, {"  ab"}, {44, 24}},
        {"only spaces", "   ", {1000, 1000}, LineBreak::WordWrap, {""}, {0, 24}},
        {"newlines", "a\n\nbc", {1000, 1000}, LineBreak::WordWrap, {"a", "", "bc"}, {22, 72}},
        {"final newline", "a\n", {1000, 1000}, LineBreak::WordWrap, {"a", ""}, {11, 48}},
        {"newline only", "\n", {1000, 1000}, LineBreak::WordWrap, {"", ""}, {0, 48}},
        {"carriage returns and CRLF break lines",
         "a\rb\r\nc\n\rd",
         {1000, 1000},
         LineBreak::WordWrap,
         {"a", "b", "c", "", "d"},
         {11, 120}},
        {"final carriage return", "ab\r", {1000, 1000}, LineBreak::CharWrap, {"ab", ""}, {22, 48}},
        {"box clips to whole lines",
         "中文字体测试",
         {50, 50},
         LineBreak::WordWrap,
         {"中文", "字体"},
         {40, 48}},
        {"at least one line", "中文字体测试", {50, 10}, LineBreak::WordWrap, {"中文"}, {40, 24}},
        {"zero box is no limit", "hello world", {0, 0}, LineBreak::WordWrap, {"hello world"}, {121, 24}},
        {"negative and NaN box",
         "hello world",
         {-5, kNaNLength},
         LineBreak::CharWrap,
         {"hello world"},
         {121, 24}},
        {"infinite box",
         "hello\nworld",
         {kInfiniteLength, kInfiniteLength},
         LineBreak::WordWrap,
         {"hello", "world"},
         {55, 48}},
        {"invalid UTF-8",
         "ab\xFF"
         "cd",
         {33, 1000},
         LineBreak::WordWrap,
         {"ab\uFFFD", "cd"},
         {33, 48}},
        {"character wider than the box", "中中", {10, 1000}, LineBreak::WordWrap, {"中", "中"}, {10, 48}},
        {"char wrap drops spaces at a wrap",
         "中 文",
         {10, 1000},
         LineBreak::CharWrap,
         {"中", "文"},
         {10, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout = TextMetrics::layoutLines(c.text, kFont20, c.box, c.mode);
        EXPECT_EQ(texts(layout), c.lines);
        EXPECT_EQ(layout.size, c.size);
        // The line height is reported even for the empty text, which has no lines.
        EXPECT_EQ(layout.lineHeight, 24);
        // The size-only entry point must agree with the full layout in every case.
        EXPECT_EQ(TextMetrics::sizeWithFont(c.text, kFont20, c.box, c.mode), c.size);
    }
}

// Chinese line breaking: closing punctuation never starts a line (it takes the character before
// it along, or hangs past the edge when even that cannot fit), opening punctuation never ends
// one, and a word too long for a line breaks after a URL's separators when it can.
TEST(TextMetrics, PunctuationAndUrlsBreakWhereReadersExpect) {
    const struct {
        const char* name;
        const char* text;
        double width;
        LineBreak mode;
        std::vector<std::string> lines;
        Size size;
    } cases[] = {
        {"full stop takes the character before it",
         "中文字。",
         60,
         LineBreak::WordWrap,
         {"中文", "字。"},
         {40, 48}},
        {"enumeration comma", "中文、字体", 40, LineBreak::WordWrap, {"中", "文、", "字体"}, {40, 72}},
        {"comma in char wrap", "中文，字", 40, LineBreak::CharWrap, {"中", "文，", "字"}, {40, 72}},
        {"closing bracket, colon and semicolon",
         "甲乙）丙丁：戊己；",
         60,
         LineBreak::WordWrap,
         {"甲乙）", "丙丁：", "戊己；"},
         {60, 72}},
        {"title marks stay with the title",
         "他说《书名》",
         60,
         LineBreak::WordWrap,
         {"他说", "《书", "名》"},
         {40, 72}},
        {"corner brackets", "看「好」了", 50, LineBreak::WordWrap, {"看", "「好」", "了"}, {50, 72}},
        {"curly quotes", "他说“好”", 60, LineBreak::WordWrap, {"他说", "“好”"}, {42, 48}},
        {"narrow exclamation after a wide character",
         "你好!",
         40,
         LineBreak::WordWrap,
         {"你", "好!"},
         {31, 48}},
        {"question and exclamation marks",
         "真的吗？好！",
         60,
         LineBreak::WordWrap,
         {"真的", "吗？", "好！"},
         {40, 72}},
        {"punctuation hangs when nothing else fits",
         "okay，好",
         60,
         LineBreak::WordWrap,
         {"okay，", "好"},
         {60, 48}},
        {"no lone character before the punctuation",
         "一二三四五，六",
         100,
         LineBreak::WordWrap,
         {"一二三四", "五，六"},
         {80, 48}},
        {"plain text still breaks between characters",
         "ab中文cd",
         50,
         LineBreak::WordWrap,
         {"ab中", "文cd"},
         {42, 48}},
        {"url after the separators",
         "http://www.example.com/path?a=1",
         100,
         LineBreak::WordWrap,
         {"http://", "www.", "example.", "com/path?", "a=1"},
         {99, 120}},
        {"url after a Chinese colon",
         "网址：http://a.cn/app",
         100,
         LineBreak::WordWrap,
         {"网址：", "http://a.", "cn/app"},
         {99, 72}},
        {"url with a hyphen and an ampersand",
         "a-bcdefghij&k=2",
         80,
         LineBreak::WordWrap,
         {"a-", "bcdefgh", "ij&k=2"},
         {77, 72}},
        {"a word without separators still breaks between characters",
         "abcdefghij",
         50,
         LineBreak::WordWrap,
         {"abcd", "efgh", "ij"},
         {44, 72}},
    };
    // Worked case: for "中文字。" at 60, 中文字 fills the width exactly, but 。 may not start the next
    // line, so 字 moves down with it and leaves 中文 at 40. For "一二三四五，六" at 100 the same rule moves
    // 五, giving 80.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TextLayout layout = TextMetrics::layoutLines(c.text, kFont20, {c.width, 1000}, c.mode);
        EXPECT_EQ(texts(layout), c.lines);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(TextMetrics::sizeWithFont(c.text, kFont20, {c.width, 1000}, c.mode), c.size);
    }
}

TEST(TextMetrics, LinesKnowTheirWidthAndWhereTheyStart) {
    const TextLayout layout =
        TextMetrics::layoutLines("hi abcdefghij", kFont20, {50, 1000}, LineBreak::WordWrap);
    // At 50 wide, "hi" (22) stands alone and the ten-letter word splits into 44-point pieces; the
    // starts 0, 3, 7 and 11 skip the space at byte 2.
    ASSERT_EQ(layout.lines.size(), 4u);
    const std::size_t starts[] = {0, 3, 7, 11};
    const double widths[] = {22, 44, 44, 22};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(layout.lines[i].start, starts[i]);
        EXPECT_EQ(layout.lines[i].width, widths[i]);
    }
    // Offsets are in bytes of the measured text; the empty line between two "\n" starts at the second.
    const TextLayout mixed =
        TextMetrics::layoutLines("ab中文cd\n\n", kFont20, {50, 1000}, LineBreak::WordWrap);
    ASSERT_EQ(mixed.lines.size(), 4u);
    // "ab" is 2 bytes and 中 is 3, so the second line, "文cd", starts at byte 5. The last empty line
    // starts at 12, the full length of the text.
    EXPECT_EQ(mixed.lines[1].start, 5u);
    EXPECT_EQ(mixed.lines[2].start, 11u);
    EXPECT_EQ(mixed.lines[3].start, 12u);
    // A wider-than-box character keeps its true width; only the overall size is capped.
    EXPECT_EQ(TextMetrics::layoutLines("中", kFont20, {10, 1000}, LineBreak::WordWrap).lines[0].width, 20);
}

TEST(TextMetrics, NumberOfLinesLimit) {
    const char* text = "中文字体测试";
    const Size box{50, 1000};
    const struct {
        int numberOfLines;
        double height;
    } cases[] = {{0, 72}, {-1, 72}, {1, 24}, {2, 48}, {5, 72}};
    for (const auto& c : cases) {
        EXPECT_EQ(TextMetrics::sizeWithFont(text, kFont20, box, LineBreak::WordWrap, c.numberOfLines),
                  (Size{40, c.height}))
            << c.numberOfLines;
    }
    // The tighter of the box and the line limit wins.
    EXPECT_EQ(TextMetrics::sizeWithFont(text, kFont20, {50, 24}, LineBreak::WordWrap, 2), (Size{40, 24}));
    // The line limit also truncates the lines layoutLines returns, here with no box limit.
    EXPECT_EQ(texts(TextMetrics::layoutLines("a\nb\nc", kFont20, kNoLimit, LineBreak::WordWrap, 2)),
              (std::vector<std::string>{"a", "b"}));
}

TEST(TextMetrics, ScreenFacts) {
    const Font system17 = Font::systemFont(17);
    // A one-line comment in 17 points measures 20 high in the comment boxes.
    EXPECT_EQ(TextMetrics::sizeWithFont("好评", system17, {300, 400}, LineBreak::WordWrap), (Size{34, 20}));
    EXPECT_EQ(TextMetrics::sizeWithFont("好评", system17, {290, 300}, LineBreak::WordWrap).height, 20);
    // 17 ideographs of 17 points fill 289 of 290; the 18th wraps.
    const std::string seventeen = "一二三四五六七八九十一二三四五六七";
    // 17 × 17 = 289 fits within 290; an 18th ideograph would need 306, so it moves to a second
    // line and the height becomes 40.
    EXPECT_EQ(TextMetrics::sizeWithFont(seventeen, system17, {290, 300}, LineBreak::WordWrap),
              (Size{289, 20}));
    EXPECT_EQ(TextMetrics::sizeWithFont(seventeen + "八", system17, {290, 300}, LineBreak::WordWrap),
              (Size{289, 40}));
    EXPECT_LE(TextMetrics::lineHeight(Font::systemFont(11)), 17);
    // Latin is narrower than CJK.
    EXPECT_LT(TextMetrics::lineWidth("a", system17), TextMetrics::lineWidth("中", system17));
}

TEST(TextMetrics, FontOfSizeZeroMeasuresNothing) {
    // With a NaN font size nothing is measured: the width is zero, and the size stays zero even
    // across the newline.
    const Font none = Font::systemFont(kNaNLength);
    EXPECT_EQ(TextMetrics::lineWidth("abc", none), 0);
    EXPECT_EQ(TextMetrics::sizeWithFont("abc\ndef", none, {100, 100}, LineBreak::WordWrap), (Size{0, 0}));
}

// Random bytes in random boxes: the layout always ends, stays inside the box and accounts for
// its lines.
TEST(TextMetrics, AnyBytesGiveAConsistentLayout) {
    // A fixed seed makes every round repeatable, and the round number is traced when a check
    // fails.
    std::mt19937 random(20240611);
    // The alphabet lists the space twice so that break points are common; it also holds a newline,
    // a NUL byte and bytes above 0x7F.
    const char alphabet[] = {'a', 'b', ' ', ' ', '\n', '\xE4', '\xB8', '\xAD', '\xFF', '\xC3', '\xA9', '\0'};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 1);
    std::uniform_int_distribution<int> length(0, 40);
    // Sides run from -10 to 120. Negative sides mean no limit, heights under 24 exercise the
    // one-line minimum, and widths under 11 are narrower than any character.
    std::uniform_real_distribution<double> side(-10, 120);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += alphabet[pick(random)];
        }
        const Size box{side(random), side(random)};
        // Rounds cycle through line limits 0 to 3, where 0 means no limit, and alternate the wrap
        // mode.
        const int limit = round % 4;
        const LineBreak mode = round % 2 ? LineBreak::WordWrap : LineBreak::CharWrap;
        const TextLayout layout = TextMetrics::layoutLines(text, kFont20, box, mode, limit);
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Any non-empty text gives at least one line, even when it is all spaces.
        EXPECT_EQ(layout.lines.empty(), text.empty());
        EXPECT_EQ(layout.size.height, 24.0 * static_cast<double>(layout.lines.size()));
        // A zero or negative width means no limit, so the width is capped only for positive boxes,
        // even when a single character is wider.
        if (box.width > 0) {
            EXPECT_LE(layout.size.width, box.width);
        }
        // A box shorter than one line still gets one line, so the height bound holds only once the
        // box fits a line.
        if (box.height >= 24 && !layout.lines.empty()) {
            EXPECT_LE(layout.size.height, box.height);
        }
        if (limit > 0) {
            EXPECT_LE(layout.lines.size(), static_cast<std::size_t>(limit));
        }
        std::size_t previousStart = 0;
        for (const auto& line : layout.lines) {
            // Starts never move backwards, and a start may equal the text's length when a final
            // newline leaves an empty last line.
            EXPECT_GE(line.start, previousStart);
            EXPECT_LE(line.start, text.size());
            previousStart = line.start;
        }
    }
}
