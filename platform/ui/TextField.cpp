/*
 * Lays out and draws a single-line text field. Side views are swapped in through replaceSideView,
 * keep their own sizes, and are placed at the edges and shown by their modes, which depend on
 * whether the field is editing. textRect derives the text's room from the shown side views and any
 * border or background edge. draw paints border, background, clipped text and caret in that order.
 * Delegate questions return nullopt when there is no delegate. The tell methods notify the
 * delegate, send control actions, then ask for layout so that editing-dependent side views update.
 */
#include "platform/ui/TextField.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/Painter.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {

const Color kFieldBorder = Color::fromBytes(199, 199, 204);
constexpr double kRoundedBorderRadius = 5;
// A rounded field keeps its right view (a magnifier, a clear button) this far inside its border.
constexpr double kRoundedRightViewInset = 6;
// A field that draws an edge (a border, a background picture) keeps its text inside this much of
// it, so that a long text never covers it.
constexpr double kEdgeWidth = 1;

}  // namespace

void TextField::setLeftView(std::shared_ptr<View> view) {
    replaceSideView(leftView_, std::move(view));
}

void TextField::setRightView(std::shared_ptr<View> view) {
    replaceSideView(rightView_, std::move(view));
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

void TextField::replaceSideView(std::shared_ptr<View>& slot, std::shared_ptr<View> view) {
    // Setting the same view again does nothing, not even a relayout.
    if (slot == view) {
        return;
    }
    // The old view is removed only if it is still a subview of this field.
    if (slot && slot->superview() == this) {
        slot->removeFromSuperview();
    }
    slot = std::move(view);
    if (slot) {
        addSubview(slot);
    }
    setNeedsLayout();
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
        case TextFieldViewMode::Always:
            return true;
    }
    // Reached only for a value outside the listed modes.
    return false;
}

// Side views are only positioned, never resized; their visibility is decided here, which is why
// editing changes ask for layout.
void TextField::layoutSubviews() {
    const Size box = bounds().size;
    if (leftView_) {
        const Size size = leftView_->bounds().size;
        leftView_->setFrame(Rect(0, (box.height - size.height) / 2, size.width, size.height));
        leftView_->setHidden(!shows(leftViewMode_));
    }
    if (rightView_) {
        const Size size = rightView_->bounds().size;
        // Only a rounded field pulls its right view in from the edge.
        const double inset = borderStyle() == TextBorderStyle::RoundedRect ? kRoundedRightViewInset : 0;
        rightView_->setFrame(
            Rect(box.width - size.width - inset, (box.height - size.height) / 2, size.width, size.height));
        rightView_->setHidden(!shows(rightViewMode_));
    }
}

Size TextField::sizeThatFits(Size) const {
    // An empty field measures its placeholder.
    const std::string& shown = text().empty() ? placeholder() : text();
    return Size{TextMetrics::lineWidth(shown, font()), TextMetrics::lineHeight(font())};
}

bool TextField::pressReturn() {
    // Holds the field alive while the delegate and the actions run.
    const std::shared_ptr<View> keepAlive = weak_from_this().lock();
    std::optional<bool> answer;
    if (auto delegate = delegate_.lock()) {
        answer = delegate->shouldReturn(*this);
    }
    // Only an explicit false from the delegate stops the action; no delegate, or true, sends it.
    if (answer != false) {
        sendActions(ControlEventEditingDidEndOnExit);
    }
    return answer.value_or(true);
}

std::optional<bool> TextField::askShouldBeginEditing() {
    auto delegate = delegate_.lock();
    return delegate ? delegate->shouldBeginEditing(*this) : std::nullopt;
}

std::optional<bool> TextField::askShouldEndEditing() {
    auto delegate = delegate_.lock();
    return delegate ? delegate->shouldEndEditing(*this) : std::nullopt;
}

std::optional<bool> TextField::askShouldChange(TextRange range, const std::string& replacement) {
    auto delegate = delegate_.lock();
    return delegate ? delegate->shouldChangeCharactersInRange(*this, range, replacement) : std::nullopt;
}

void TextField::tellDidBeginEditing() {
    if (auto delegate = delegate_.lock()) {
        delegate->didBeginEditing(*this);
    }
    sendActions(ControlEventEditingDidBegin);
    setNeedsLayout();
}

void TextField::tellDidEndEditing() {
    if (auto delegate = delegate_.lock()) {
        delegate->didEndEditing(*this);
    }
    sendActions(ControlEventEditingDidEnd);
    setNeedsLayout();
}

void TextField::tellDidChange() {
    sendActions(ControlEventEditingChanged);
}

Rect TextField::textRect() const {
    const Rect box(Point{}, bounds().size);
    Rect textBox = box;
    if (const auto& left = leftView(); left && !left->isHidden()) {
        // The text starts where the left view ends; a 20-wide left view at x 0 moves it to 20.
        textBox = textBox.inset(EdgeInsets{0, std::max(0.0, left->frame().maxX()), 0, 0});
    }
    if (const auto& right = rightView(); right && !right->isHidden()) {
        // Trims from the right view's left edge to the field's right end. For example, width 200
        // with a right view at x 174 trims 26.
        textBox = textBox.inset(EdgeInsets{0, 0, 0, std::max(0.0, box.maxX() - right->frame().minX())});
    }
    // Without a border or background, the text may run to the field's edges.
    if (borderStyle() == TextBorderStyle::None && !background()) {
        return textBox;
    }
    // Otherwise the text box is also kept 1 point inside every edge, and takes its full inner
    // height.
    const Rect inside = box.insetBy(kEdgeWidth, kEdgeWidth);
    const double left = std::max(textBox.minX(), inside.minX());
    const double right = std::min(textBox.maxX(), inside.maxX());
    return Rect(left, inside.minY(), std::max(0.0, right - left), std::max(0.0, inside.height()));
}

void TextField::draw(Painter& painter) const {
    const Rect box(Point{}, bounds().size);
    switch (borderStyle()) {
        case TextBorderStyle::None:
            break;
        case TextBorderStyle::Line:
            // Insetting by half the 1-point line width keeps the whole stroke inside the bounds.
            painter.strokeRoundedRect(box.insetBy(0.5, 0.5), 0, 1, Color::black());
            break;
        case TextBorderStyle::Bezel:
            painter.strokeRoundedRect(box.insetBy(0.5, 0.5), 0, 1, kFieldBorder);
            break;
        case TextBorderStyle::RoundedRect:
            painter.fillRoundedRect(box, kRoundedBorderRadius, Color::white());
            painter.strokeRoundedRect(box.insetBy(0.5, 0.5), kRoundedBorderRadius, 1, kFieldBorder);
            break;
    }
    if (const auto& picture = background()) {
        painter.drawPicture(*picture, box);
    }
    const Rect textBox = textRect();
    const bool placeholderShown = text().empty();
    const std::string shown = placeholderShown ? placeholder() : displayedText();
    // Lays out at most one line, whose width decides the scrolling below.
    const TextLayout layout = TextMetrics::layoutLines(shown, font(), Size{}, LineBreak::WordWrap, 1);
    const double top = textBox.y() + (textBox.height() - layout.size.height) / 2;
    // A text wider than its room reads as left-aligned text that scrolls: from its start, and
    // while it is being edited moved left so that its end and the caret after it show.
    const bool scrollsToEnd = isFirstResponder() && !placeholderShown;
    // While editing, room is left for the caret after the text's end.
    const double room = textBox.width() - (scrollsToEnd ? kCaretWidth : 0);
    Rect lineBox = textBox;
    TextAlignment alignment = textAlignment();
    if (!layout.lines.empty()) {
        const double width = painter.drawnWidth(layout.lines.front().text, font());
        if (width > room) {
            // For example, a box at x 20 and 100 wide holding a 150-wide text while editing starts
            // the line at 20 + (100 - caret width) - 150, so its end stays visible.
            const double left = scrollsToEnd ? textBox.x() + room - width : textBox.x();
            lineBox = Rect(left, textBox.y(), width, textBox.height());
            alignment = TextAlignment::Left;
        }
    }
    painter.save();
    // Clipping hides the part of a scrolled line that falls outside the text box.
    painter.clipToRoundedRect(textBox, 0);
    const std::vector<Rect> drawn = painter.drawTextLines(
        layout, font(), lineBox, top, alignment, placeholderShown ? kPlaceholderTextColor : textColor());
    painter.restore();
    if (isFirstResponder()) {
        // Just after the glyphs drawn (secure dots are narrower than the characters they stand
        // for); in an empty field where its text will begin (the placeholder stays until
        // something is typed).
        double left = textBox.x();
        if (!placeholderShown && !drawn.empty()) {
            // The caret follows the first drawn line's right edge.
            left = drawn.front().maxX();
        } else if (textAlignment() == TextAlignment::Center) {
            left = textBox.midX() - kCaretWidth / 2;
        } else if (textAlignment() == TextAlignment::Right) {
            left = textBox.maxX();
        }
        // The caret is never taller than the text box, and is centred in it.
        const double height = std::min(TextMetrics::lineHeight(font()), textBox.height());
        drawCaret(painter, left, textBox.y() + (textBox.height() - height) / 2, height, textBox);
    }
}

}  // namespace platform
