#include "platform/ui/KeyboardView.h"

#include <array>
#include <string_view>

#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {

// The layout in points for a keyboard 216 high; rows scale with the height, keys with the width.
constexpr double kLayoutHeight = 216;
constexpr double kRowTop = 6;
constexpr double kRowPitch = 54;
constexpr double kKeyHeight = 42;
constexpr double kKeyGap = 6;
constexpr double kKeyRadius = 5;
constexpr double kLetterFontSize = 20;
constexpr double kWordFontSize = 14;

constexpr std::array<std::string_view, 3> kLetterRows = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// Where each letter row starts, in key widths from the left edge.
constexpr std::array<double, 3> kRowIndent = {0, 0.5, 1.5};
constexpr int kKeysInWidestRow = 10;

Color groundColour() {
    return Color::fromBytes(209, 213, 219);
}
Color letterKeyColour() {
    return Color::white();
}
Color functionKeyColour() {
    return Color::fromBytes(172, 179, 188);
}
Color keyShadowColour() {
    return Color::fromBytes(137, 138, 141);
}

void drawKey(Painter& painter, const Rect& key, const Color& face) {
    painter.fillRoundedRect(Rect(key.x(), key.y() + 1, key.width(), key.height()), kKeyRadius,
                            keyShadowColour());
    painter.fillRoundedRect(key, kKeyRadius, face);
}

void drawKeyLabel(Painter& painter, const Rect& key, std::string_view text, double fontSize) {
    const Font font = Font::systemFont(fontSize);
    const TextLayout layout =
        TextMetrics::layoutLines(text, font, Size{key.width(), 0}, LineBreak::CharWrap, 1);
    const double top = key.y() + (key.height() - layout.size.height) / 2;
    painter.drawTextLines(layout, font, key, top, TextAlignment::Center, Color::black());
}

}  // namespace

KeyboardView::KeyboardView(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(groundColour());
}

void KeyboardView::draw(Painter& painter) const {
    const Size size = bounds().size;
    const double rowScale = size.height / kLayoutHeight;
    const double unit = size.width / kKeysInWidestRow;
    const double keyHeight = kKeyHeight * rowScale;
    auto rowY = [&](int row) { return (kRowTop + kRowPitch * row) * rowScale; };

    for (std::size_t row = 0; row < kLetterRows.size(); ++row) {
        const std::string_view letters = kLetterRows[row];
        for (std::size_t i = 0; i < letters.size(); ++i) {
            const Rect key((kRowIndent[row] + static_cast<double>(i)) * unit + kKeyGap / 2,
                           rowY(static_cast<int>(row)), unit - kKeyGap, keyHeight);
            drawKey(painter, key, letterKeyColour());
            drawKeyLabel(painter, key, letters.substr(i, 1), kLetterFontSize);
        }
    }

    // Shift and delete beside the last letter row, drawn as outline arrows.
    const double sideWidth = 1.5 * unit - 1.5 * kKeyGap;
    const Rect shift(kKeyGap / 2, rowY(2), sideWidth, keyHeight);
    const Rect erase(size.width - kKeyGap / 2 - sideWidth, rowY(2), sideWidth, keyHeight);
    drawKey(painter, shift, functionKeyColour());
    drawKey(painter, erase, functionKeyColour());
    const Point s{shift.midX(), shift.midY()};
    painter.strokePolyline(
        {Point{s.x - 4, s.y + 8}, Point{s.x - 4, s.y}, Point{s.x - 9, s.y}, Point{s.x, s.y - 9},
         Point{s.x + 9, s.y}, Point{s.x + 4, s.y}, Point{s.x + 4, s.y + 8}, Point{s.x - 4, s.y + 8}},
        1.5, Color::black());
    const Point e{erase.midX(), erase.midY()};
    painter.strokePolyline({Point{e.x - 11, e.y}, Point{e.x - 5, e.y - 7}, Point{e.x + 10, e.y - 7},
                            Point{e.x + 10, e.y + 7}, Point{e.x - 5, e.y + 7}, Point{e.x - 11, e.y}},
                           1.5, Color::black());
    painter.strokePolyline({Point{e.x - 1, e.y - 3}, Point{e.x + 5, e.y + 3}}, 1.5, Color::black());
    painter.strokePolyline({Point{e.x + 5, e.y - 3}, Point{e.x - 1, e.y + 3}}, 1.5, Color::black());

    // The bottom row: "123", the space bar and return.
    const double bottom = rowY(3);
    const Rect numbers(kKeyGap / 2, bottom, 1.25 * unit - kKeyGap, keyHeight);
    const Rect enter(size.width - 2.5 * unit + kKeyGap / 2, bottom, 2.5 * unit - kKeyGap, keyHeight);
    const Rect space(numbers.maxX() + kKeyGap, bottom, enter.minX() - numbers.maxX() - 2 * kKeyGap,
                     keyHeight);
    drawKey(painter, numbers, functionKeyColour());
    drawKeyLabel(painter, numbers, "123", kWordFontSize);
    drawKey(painter, space, letterKeyColour());
    drawKeyLabel(painter, space, "space", kWordFontSize);
    drawKey(painter, enter, functionKeyColour());
    drawKeyLabel(painter, enter, "return", kWordFontSize);
}

}  // namespace platform
