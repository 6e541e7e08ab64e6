#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform {

enum class LineBreak {
    // Break at spaces between Latin words and anywhere next to a wide character; a word longer
    // than the line is broken between characters.
    WordWrap,
    // Break between any two characters.
    CharWrap,
};

// One laid-out line, as the renderer draws it.
struct TextLine {
    // UTF-8, with bytes that were not valid UTF-8 replaced by U+FFFD; without the spaces at a
    // wrap point and without the line end.
    std::string text;
    // Byte offset in the measured text where the line begins.
    std::size_t start = 0;
    double width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    double lineHeight = 0;
    // The widest line (never more than a limiting box width) by the lines times the line height.
    Size size;
};

// Deterministic text measurement, the same on every machine and with no font files: a line of a
// font of size s is floor(1.2 s) high, a wide character (CJK ideographs, kana, hangul, CJK
// punctuation, full-width forms) advances s and any other character 0.55 s. Control characters,
// "\n" among them, advance nothing. Text is UTF-8; each byte that does not begin a valid
// sequence counts as one U+FFFD.
class TextMetrics {
public:
    static double lineHeight(const Font& font);
    static bool isWide(char32_t c);
    static double advance(char32_t c, const Font& font);

    // The width of the whole text on one line: every character's advance, "\n" counting as 0.
    static double lineWidth(std::string_view text, const Font& font);

    // Lays the text out within box.width. A line end ("\n", "\r" or "\r\n") always starts a new
    // line (a final one leaves an empty last line). Closing punctuation ("。", "，", "）", "”" ...)
    // never starts a line and opening punctuation ("（", "《", "“" ...) never ends one; a word
    // longer than a line breaks after a URL separator ("/", "?", "&", "=", "-", ".") when it can. Spaces at a
    // wrap point hang past the edge: they are neither measured nor drawn. A box width that is not a finite
    // number above 0 means no width limit. Only the whole lines that fit in box.height are kept, at least
    // one; a box height that is not a finite number above 0 means no height limit. numberOfLines > 0 keeps at
    // most that many lines. Empty text has no lines and size {0, 0}. A character wider than the whole line is
    // still placed, alone on its line; the size's width stays within the box.
    static TextLayout layoutLines(std::string_view text, const Font& font, Size box, LineBreak mode,
                                  int numberOfLines = 0);

    // The line cut to fit maxWidth with "…" in place of its tail (spaces before the cut dropped);
    // the line itself when it fits, or when maxWidth is not a finite number above 0. At least
    // the "…" is kept.
    static TextLine truncatedTail(const TextLine& line, const Font& font, double maxWidth);

    // The size of layoutLines(...).
    static Size sizeWithFont(std::string_view text, const Font& font, Size box, LineBreak mode,
                             int numberOfLines = 0);

    // How many steps over characters measuring and laying out text has taken in this process so
    // far: each character decoded, and each look at one while breaking lines, is a step. A count
    // of its work, which grows with the length of the text measured.
    static std::uint64_t steps();
};

}  // namespace platform
