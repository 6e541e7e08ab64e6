/*
 * Holds a label's text and its style, and turns them into a laid-out, drawn and described text.
 * Each setter that can change the text's measured size asks for layout; the colour setters only
 * change drawing. textLayout lays the text out with TextMetrics in the current bounds, and draw
 * centres that layout vertically and picks each character's colour through colorOfCharacter.
 * sizeThatFits measures with the same metrics, so a label sized by it lays its text out the same
 * way it was measured.
 */
#include "platform/ui/Label.h"

#include <utility>

#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"

namespace platform {

Label::Label(Rect frame) : View(frame) {
    // Labels take no touches unless a caller turns interaction back on.
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    setNeedsLayout();
}

void Label::setFont(Font font) {
    font_ = std::move(font);
    setNeedsLayout();
}

void Label::setNumberOfLines(int lines) {
    // A negative count is kept as 0, so -3 behaves as "as many lines as the text needs".
    numberOfLines_ = lines < 0 ? 0 : lines;
    setNeedsLayout();
}

void Label::setLineBreakMode(LineBreak mode) {
    lineBreak_ = mode;
    setNeedsLayout();
}

Color Label::colorOfCharacter(std::size_t index) const {
    // The test is index - start < length rather than index < start + length, and the index is
    // checked against start first so the subtraction never wraps. For example, start 2 and length
    // 3 colour indices 2, 3 and 4; index 5 gives 5 - 2 = 3, which is not below 3.
    if (coloredRange_ && index >= coloredRange_->start &&
        index - coloredRange_->start < coloredRange_->length) {
        return coloredRange_->color;
    }
    return textColor_;
}

TextLayout Label::textLayout() const {
    if (numberOfLines_ != 1) {
        // Several lines, or no limit: wrapped within the bounds' width and cut to numberOfLines.
        return TextMetrics::layoutLines(text_, font_, bounds().size, lineBreak_, numberOfLines_);
    }
    // One line neither wraps nor runs past the label's edge: its tail gives way to "…".
    TextLayout layout = TextMetrics::layoutLines(text_, font_, Size{0, bounds().height()}, lineBreak_, 1);
    const double width = bounds().width();
    // A label with no width keeps its whole line instead of being cut to nothing.
    if (!layout.lines.empty() && width > 0 && layout.lines[0].width > width) {
        layout.lines[0] = TextMetrics::truncatedTail(layout.lines[0], font_, width);
        // The layout's width follows the cut line, so alignment places the shortened text and not
        // the original.
        layout.size.width = layout.lines[0].width;
    }
    return layout;
}

Size Label::sizeThatFits(Size size) const {
    // One line is measured unwrapped, and a width of 0 or less means no wrapping limit.
    const double width = numberOfLines_ == 1 || size.width <= 0 ? 0 : size.width;
    return TextMetrics::sizeWithFont(text_, font_, Size{width, 0}, lineBreak_, numberOfLines_);
}

std::string Label::descriptionDetails() const {
    std::string out = "\"" + text_ + "\"";
    // Only values that differ from the defaults are listed, so a plain label shows just its quoted
    // text.
    if (font_ != Font()) {
        out += " font=" + font_.description();
    }
    if (textColor_ != Color::black()) {
        out += " color=" + textColor_.description();
    }
    if (numberOfLines_ != 1) {
        out += " lines=" + std::to_string(numberOfLines_);
    }
    return out;
}

void Label::draw(Painter& painter) const {
    const Rect box(Point{}, bounds().size);
    const TextLayout layout = textLayout();
    // Centres the block of lines vertically: a box 40 tall with text 20 tall starts at 10; text
    // taller than the box starts above it.
    const double top = box.y() + (box.height() - layout.size.height) / 2;
    const std::string& shown = text();
    painter.drawTextLines(
        layout, font(), box, top, textAlignment(), [&](std::size_t lineStart, std::size_t indexInLine) {
            // lineStart is a byte offset into the text while the coloured range counts characters,
            // so the bytes before the line are counted as characters. With "é" (two bytes) before
            // a line starting at byte 2, before is 1. The min keeps a start past the end inside
            // the string.
            const std::size_t before =
                Painter::characterCount(std::string_view(shown).substr(0, std::min(lineStart, shown.size())));
            return colorOfCharacter(before + indexInLine);
        });
}

void Label::describeOnScreen(ScreenDescription& screen) const {
    // Empty text adds no line, and nothing is added while the screen does not show this label.
    if (!text().empty() && screen.shows(*this)) {
        screen.line(text());
    }
}

void Label::describeInRow(std::vector<std::string>& texts) const {
    if (!text().empty()) {
        texts.push_back(text());
    }
}

}  // namespace platform
