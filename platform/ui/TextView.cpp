/*
 * Implements the multi-line text view on top of TextInput: editability decides whether it may
 * become first responder, the return key types a line break, and the input's editing questions and
 * notices are passed to a weakly held delegate. Each question locks the delegate anew and answers
 * std::nullopt once it has gone. Measuring and drawing both lay out with word wrap; drawing uses
 * the inset box, the placeholder when the text is empty, a scroll offset while edited, and then
 * places the caret from the rectangles the painter reports.
 */
#include "platform/ui/TextView.h"

#include <algorithm>
#include <vector>

#include "platform/ui/Painter.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {

constexpr std::string_view kLineBreak = "\n";

}  // namespace

void TextView::setEditable(bool editable) {
    editable_ = editable;
    // Once editable_ is false canBecomeFirstResponder refuses, so the view cannot take focus again
    // until it is made editable.
    if (!editable) {
        resignFirstResponder();
    }
}

bool TextView::canBecomeFirstResponder() const {
    return editable_ && TextInput::canBecomeFirstResponder();
}

bool TextView::pressReturn() {
    return typeText(kLineBreak);
}

Size TextView::sizeThatFits(Size size) const {
    // A width of 0 or less becomes 0, which layoutLines treats as no width limit; the height 0
    // likewise lifts any height limit, so every line is measured.
    const double width = size.width > 0 ? size.width : 0;
    const Size text = TextMetrics::sizeWithFont(this->text(), font(), Size{width, 0}, LineBreak::WordWrap);
    // With no width limit the result is as wide as the widest line; the height is at least one
    // line, so empty text (size {0, 0}) still fits one line, e.g. 12 points for a 10-point font.
    return Size{width > 0 ? width : text.width, std::max(text.height, TextMetrics::lineHeight(font()))};
}

std::optional<bool> TextView::askShouldBeginEditing() {
    // Locked per call, so a delegate released in the meantime simply stops answering.
    auto delegate = delegate_.lock();
    return delegate ? delegate->shouldBeginEditing(*this) : std::nullopt;
}

std::optional<bool> TextView::askShouldEndEditing() {
    auto delegate = delegate_.lock();
    return delegate ? delegate->shouldEndEditing(*this) : std::nullopt;
}

std::optional<bool> TextView::askShouldChange(TextRange range, const std::string& replacement) {
    auto delegate = delegate_.lock();
    return delegate ? delegate->shouldChangeTextInRange(*this, range, replacement) : std::nullopt;
}

void TextView::tellDidBeginEditing() {
    if (auto delegate = delegate_.lock()) {
        delegate->didBeginEditing(*this);
    }
}

void TextView::tellDidEndEditing() {
    if (auto delegate = delegate_.lock()) {
        delegate->didEndEditing(*this);
    }
}

void TextView::tellDidChange() {
    if (auto delegate = delegate_.lock()) {
        delegate->didChange(*this);
    }
}

void TextView::draw(Painter& painter) const {
    const Rect whole(Point{}, bounds().size);
    const Rect box = whole.inset(textInset_);
    const bool placeholderShown = text().empty();
    const std::string shown = placeholderShown ? placeholder() : displayedText();
    const TextLayout layout =
        TextMetrics::layoutLines(shown, font(), Size{box.width(), 0}, LineBreak::WordWrap);
    // The caret stands after the last line: while the view is edited its text scrolls up so that
    // line ends at the bottom margin once the lines no longer fit; otherwise it shows from its top.
    double top = box.y();
    if (isFirstResponder() && !placeholderShown) {
        // Scroll offset: with a 40-point-high box, 12-point lines and 5 lines, 60 - 40 = 20 moves
        // the text 20 points up; max with the line height keeps a single line unshifted even in a
        // box shorter than it.
        const double lines = static_cast<double>(layout.lines.size()) * layout.lineHeight;
        top -= std::max(0.0, lines - std::max(box.height(), layout.lineHeight));
    }
    painter.save();
    // Clipping to the whole bounds hides lines scrolled above the top and those past the bottom.
    painter.clipToRoundedRect(whole, 0);
    const std::vector<Rect> drawn = painter.drawTextLines(
        layout, font(), box, top, textAlignment(), placeholderShown ? kPlaceholderTextColor : textColor());
    painter.restore();
    if (!isFirstResponder()) {
        return;
    }
    // Just after the last line's glyphs; in an empty view where its text will begin (the
    // placeholder stays until something is typed).
    const double height = TextMetrics::lineHeight(font());
    double left = box.x();
    double caretTop = box.y();
    if (!placeholderShown && !drawn.empty()) {
        left = drawn.back().maxX();
        // Counts the painter's rectangles as the lines stacked from top, so the caret sits on the
        // row of the last one.
        caretTop = top + static_cast<double>(drawn.size() - 1) * layout.lineHeight;
    } else if (textAlignment() == TextAlignment::Center) {
        // With no drawn text the caret follows the alignment: centered on the box's middle, or at
        // its right edge for right alignment.
        left = box.midX() - kCaretWidth / 2;
    } else if (textAlignment() == TextAlignment::Right) {
        left = box.maxX();
    }
    drawCaret(painter, left, caretTop, height, box);
}

}  // namespace platform
