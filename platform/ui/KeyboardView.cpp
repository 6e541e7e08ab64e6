/*
 * Draws a keyboard and hit-tests it, with no stored keys: keys() works out every key's frame from
 * the current bounds on each call. The kind picks either three character rows (letters or
 * punctuation) plus the side and bottom keys, or a 4 × 3 pad. keyAt returns the first key
 * containing a point. press turns a key's role into a TextInput call. draw paints each key
 * according to its role.
 */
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
// Row positions scale with height / 216. Rows start at 6, 60, 114 and 168, and with keys 42 high
// the last row ends at 210.
constexpr double kRowTop = 6;
constexpr double kRowPitch = 54;
constexpr double kKeyHeight = 42;
constexpr double kKeyGap = 6;
constexpr double kKeyRadius = 5;
constexpr double kLetterFontSize = 20;
constexpr double kWordFontSize = 14;
// One unit is the width divided by 10, the key count of the widest row.
constexpr int kKeysInWidestRow = 10;

// A row of character keys: its keys (one ASCII character each), where its first key starts and
// how wide each key is, in key widths of the widest row.
struct CharacterRow {
    std::string_view keys;
    double indent;
    double keyWidth;
};
// Indents of 0, 0.5 and 1.5 units stagger the letter rows. The third row's seven keys span 1.5 to
// 8.5 units, between shift and delete.
constexpr std::array<CharacterRow, 3> kLetterRows = {
    CharacterRow{"qwertyuiop", 0, 1}, CharacterRow{"asdfghjkl", 0.5, 1}, CharacterRow{"zxcvbnm", 1.5, 1}};
constexpr std::array<CharacterRow, 3> kPunctuationRows = {
    CharacterRow{"1234567890", 0, 1}, CharacterRow{"-/:;()$&@\"", 0, 1}, CharacterRow{".,?!'", 1.5, 1.4}};

// The pads: four rows of three keys, each a digit with the letters it stands for.
constexpr double kPadGap = 6;
constexpr double kDigitFontSize = 24;
constexpr double kPadLettersFontSize = 10;
struct PadKey {
    std::string_view digit;
    std::string_view letters;
};
constexpr std::array<PadKey, 9> kPadDigits = {PadKey{"1", ""},     PadKey{"2", "ABC"}, PadKey{"3", "DEF"},
                                              PadKey{"4", "GHI"},  PadKey{"5", "JKL"}, PadKey{"6", "MNO"},
                                              PadKey{"7", "PQRS"}, PadKey{"8", "TUV"}, PadKey{"9", "WXYZ"}};
// Zero sits apart from kPadDigits because it goes in the middle of the pad's last row.
constexpr PadKey kPadZero{"0", ""};
constexpr std::string_view kPhoneSymbols = "+*#";

Color groundColour() {
    return Color::fromBytes(209, 213, 219);
}
Color characterKeyColour() {
    return Color::white();
}
Color functionKeyColour() {
    return Color::fromBytes(172, 179, 188);
}
Color keyShadowColour() {
    return Color::fromBytes(137, 138, 141);
}

// The shadow is the key's shape moved down 1 point and painted first, so only a 1-point edge shows
// under the face.
void drawKey(Painter& painter, const Rect& key, const Color& face) {
    painter.fillRoundedRect(Rect(key.x(), key.y() + 1, key.width(), key.height()), kKeyRadius,
                            keyShadowColour());
    painter.fillRoundedRect(key, kKeyRadius, face);
}

// The text on one line, centred across the key, its top at the given height.
void drawLabelAt(Painter& painter, const Rect& key, std::string_view text, double fontSize, double top) {
    const Font font = Font::systemFont(fontSize);
    const TextLayout layout =
        TextMetrics::layoutLines(text, font, Size{key.width(), 0}, LineBreak::CharWrap, 1);
    painter.drawTextLines(layout, font, key, top, TextAlignment::Center, Color::black());
}

// The top is chosen so that one line of that font is centred vertically on the key.
void drawKeyLabel(Painter& painter, const Rect& key, std::string_view text, double fontSize) {
    const double height = TextMetrics::lineHeight(Font::systemFont(fontSize));
    drawLabelAt(painter, key, text, fontSize, key.y() + (key.height() - height) / 2);
}

// A digit with its letters under it, the two centred together on the key.
void drawPadLabel(Painter& painter, const Rect& key, const PadKey& label) {
    const double digitHeight = TextMetrics::lineHeight(Font::systemFont(kDigitFontSize));
    const double lettersHeight =
        label.letters.empty() ? 0 : TextMetrics::lineHeight(Font::systemFont(kPadLettersFontSize));
    // The digit and the letters are centred as a block. For example, with a key 50 high and line
    // heights of 28 and 12, the digit's top is 5 below the key's top. Keys without letters centre
    // the digit alone.
    const double top = key.y() + (key.height() - digitHeight - lettersHeight) / 2;
    drawLabelAt(painter, key, label.digit, kDigitFontSize, top);
    if (!label.letters.empty()) {
        drawLabelAt(painter, key, label.letters, kPadLettersFontSize, top + digitHeight);
    }
}

// The shift key's outline arrow, at the centre of the key.
void drawShiftArrow(Painter& painter, const Rect& key) {
    // The arrow's tip is 9 above the centre, its shoulders 9 to either side, and its stem 8 wide,
    // reaching 8 below.
    const Point s{key.midX(), key.midY()};
    painter.strokePolyline(
        {Point{s.x - 4, s.y + 8}, Point{s.x - 4, s.y}, Point{s.x - 9, s.y}, Point{s.x, s.y - 9},
         Point{s.x + 9, s.y}, Point{s.x + 4, s.y}, Point{s.x + 4, s.y + 8}, Point{s.x - 4, s.y + 8}},
        1.5, Color::black());
}

// The delete key's outline: a tag pointing left with a cross in it, at the centre of the key.
void drawDeleteSign(Painter& painter, const Rect& key) {
    // The tag runs from 11 left to 10 right of the centre and is 14 high. The two strokes after it
    // form the cross inside.
    const Point e{key.midX(), key.midY()};
    painter.strokePolyline({Point{e.x - 11, e.y}, Point{e.x - 5, e.y - 7}, Point{e.x + 10, e.y - 7},
                            Point{e.x + 10, e.y + 7}, Point{e.x - 5, e.y + 7}, Point{e.x - 11, e.y}},
                           1.5, Color::black());
    painter.strokePolyline({Point{e.x - 1, e.y - 3}, Point{e.x + 5, e.y + 3}}, 1.5, Color::black());
    painter.strokePolyline({Point{e.x + 5, e.y - 3}, Point{e.x - 1, e.y + 3}}, 1.5, Color::black());
}

}  // namespace

KeyboardView::KeyboardView(Rect frame, Kind kind) : View(frame), kind_(kind) {
    setUserInteractionEnabled(false);
    // The keyboard view takes no touches itself: keys are found with keyAt and pressed with press.
    setBackgroundColor(groundColour());
}

KeyboardView::Kind KeyboardView::kindFor(KeyboardType type) {
    switch (type) {
        case KeyboardType::NumbersAndPunctuation:
            return Kind::NumbersAndPunctuation;
        case KeyboardType::NumberPad:
            return Kind::NumberPad;
        case KeyboardType::PhonePad:
            return Kind::PhonePad;
        // Every type not mapped to a pad or to punctuation gets the letter layout.
        case KeyboardType::Default:
        case KeyboardType::AsciiCapable:
        case KeyboardType::Url:
        case KeyboardType::EmailAddress:
            break;
    }
    return Kind::Letters;
}

std::string KeyboardView::nameOf(Kind kind) {
    switch (kind) {
        case Kind::NumbersAndPunctuation:
            return "numbers and punctuation";
        case Kind::NumberPad:
            return "number pad";
        case Kind::PhonePad:
            return "phone pad";
        case Kind::Letters:
            break;
    }
    return "letters";
}

std::string KeyboardView::descriptionDetails() const {
    return "kind=" + quoted(nameOf(kind_));
}

std::vector<KeyboardView::Key> KeyboardView::keys() const {
    return kind_ == Kind::NumberPad || kind_ == Kind::PhonePad ? padKeys() : characterKeys();
}

// Points in the gaps between keys, and the empty place on the number pad, give nullopt.
std::optional<KeyboardView::Key> KeyboardView::keyAt(Point point) const {
    for (const Key& key : keys()) {
        if (key.frame.contains(point)) {
            return key;
        }
    }
    return std::nullopt;
}

// The result is whatever the input call returns. Shift and the page and symbol keys do nothing to
// the input and return true.
bool KeyboardView::press(const Key& key, TextInput& input) {
    switch (key.role) {
        case Key::Role::Character:
            return input.typeText(key.label);
        case Key::Role::Space:
            return input.typeText(" ");
        case Key::Role::Delete:
            return input.deleteBackward();
        case Key::Role::Return:
            return input.pressReturn();
        case Key::Role::Shift:
        case Key::Role::OtherPage:
        case Key::Role::MoreSymbols:
        case Key::Role::PhoneSymbols:
            break;
    }
    return true;
}

void KeyboardView::draw(Painter& painter) const {
    // A key labelled with a digit is drawn with its letters only on the pads.
    const bool pad = kind_ == Kind::NumberPad || kind_ == Kind::PhonePad;
    for (const Key& key : keys()) {
        switch (key.role) {
            case Key::Role::Character:
                drawKey(painter, key.frame, characterKeyColour());
                if (pad) {
                    drawPadLabel(painter, key.frame, PadKey{key.label, key.letters});
                } else {
                    drawKeyLabel(painter, key.frame, key.label, kLetterFontSize);
                }
                break;
            case Key::Role::Space:
                drawKey(painter, key.frame, characterKeyColour());
                drawKeyLabel(painter, key.frame, key.label, kWordFontSize);
                break;
            case Key::Role::Shift:
                drawKey(painter, key.frame, functionKeyColour());
                drawShiftArrow(painter, key.frame);
                break;
            case Key::Role::Delete:
                // A pad's delete is a sign on the ground, with no key of its own.
                if (!pad) {
                    drawKey(painter, key.frame, functionKeyColour());
                }
                drawDeleteSign(painter, key.frame);
                break;
            case Key::Role::PhoneSymbols:
                drawKey(painter, key.frame, functionKeyColour());
                drawKeyLabel(painter, key.frame, key.label, kLetterFontSize);
                break;
            case Key::Role::Return:
            case Key::Role::OtherPage:
            case Key::Role::MoreSymbols:
                drawKey(painter, key.frame, functionKeyColour());
                drawKeyLabel(painter, key.frame, key.label, kWordFontSize);
                break;
        }
    }
}

// Uses the letter rows for Letters and the punctuation rows for every other character kind.
std::vector<KeyboardView::Key> KeyboardView::characterKeys() const {
    using Role = Key::Role;
    const bool letters = kind_ == Kind::Letters;
    const std::array<CharacterRow, 3>& rows = letters ? kLetterRows : kPunctuationRows;
    const Size size = bounds().size;
    const double rowScale = size.height / kLayoutHeight;
    const double unit = size.width / kKeysInWidestRow;
    const double keyHeight = kKeyHeight * rowScale;
    auto rowY = [&](int row) { return (kRowTop + kRowPitch * row) * rowScale; };

    std::vector<Key> keys;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const CharacterRow& characters = rows[row];
        const double width = characters.keyWidth * unit;
        for (std::size_t i = 0; i < characters.keys.size(); ++i) {
            // Each key is one slot wide minus the gap, with 3 points on each side. At a width of
            // 320 (unit 32), q spans 3 to 29 and a starts at 19.
            const Rect key(characters.indent * unit + static_cast<double>(i) * width + kKeyGap / 2,
                           rowY(static_cast<int>(row)), width - kKeyGap, keyHeight);
            keys.push_back(Key{Role::Character, key, characters.keys.substr(i, 1), {}});
        }
    }

    // Beside the last row of characters: shift (or the page of more symbols) and delete.
    const double sideWidth = 1.5 * unit - 1.5 * kKeyGap;
    const Rect shift(kKeyGap / 2, rowY(2), sideWidth, keyHeight);
    const Rect erase(size.width - kKeyGap / 2 - sideWidth, rowY(2), sideWidth, keyHeight);
    // The punctuation page puts its more-symbols key where shift would be.
    keys.push_back(letters ? Key{Role::Shift, shift, {}, {}} : Key{Role::MoreSymbols, shift, "#+=", {}});
    keys.push_back(Key{Role::Delete, erase, {}, {}});

    // The bottom row: the other page ("123" or "ABC"), the space bar and return.
    const double bottom = rowY(3);
    const Rect page(kKeyGap / 2, bottom, 1.25 * unit - kKeyGap, keyHeight);
    const Rect enter(size.width - 2.5 * unit + kKeyGap / 2, bottom, 2.5 * unit - kKeyGap, keyHeight);
    // Space fills what page and return leave, with 6 points on each side. At a width of 320, page
    // spans 3 to 37, return starts at 243, and space spans 43 to 237.
    const Rect space(page.maxX() + kKeyGap, bottom, enter.minX() - page.maxX() - 2 * kKeyGap, keyHeight);
    keys.push_back(Key{Role::OtherPage, page, letters ? "123" : "ABC", {}});
    keys.push_back(Key{Role::Space, space, "space", {}});
    keys.push_back(Key{Role::Return, enter, "return", {}});
    return keys;
}

std::vector<KeyboardView::Key> KeyboardView::padKeys() const {
    using Role = Key::Role;
    const Size size = bounds().size;
    // Three columns share the width with four gaps, and four rows share the height with five gaps.
    // At 320 × 216, keys are about 98.67 × 46.5.
    const double keyWidth = (size.width - 4 * kPadGap) / 3;
    const double keyHeight = (size.height - 5 * kPadGap) / 4;
    auto keyAt = [&](int row, int column) {
        return Rect(kPadGap + column * (keyWidth + kPadGap), kPadGap + row * (keyHeight + kPadGap), keyWidth,
                    keyHeight);
    };
    std::vector<Key> keys;
    for (std::size_t i = 0; i < kPadDigits.size(); ++i) {
        // Index i goes to row i / 3 and column i % 3, so 5 (index 4) sits at row 1, column 1.
        keys.push_back(Key{Role::Character, keyAt(static_cast<int>(i / 3), static_cast<int>(i % 3)),
                           kPadDigits[i].digit, kPadDigits[i].letters});
    }
    // The last row: the phone pad's symbols (the number pad leaves the place empty), 0, and
    // delete.
    if (kind_ == Kind::PhonePad) {
        // Only the phone pad fills the bottom-left place; on the number pad, keyAt finds nothing
        // there.
        keys.push_back(Key{Role::PhoneSymbols, keyAt(3, 0), kPhoneSymbols, {}});
    }
    keys.push_back(Key{Role::Character, keyAt(3, 1), kPadZero.digit, kPadZero.letters});
    keys.push_back(Key{Role::Delete, keyAt(3, 2), {}, {}});
    return keys;
}

}  // namespace platform
