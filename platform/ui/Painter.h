#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

class Picture;

// The alignment of text lines within their box.
enum class TextAlignment;

// Draws into a picture of a fixed size in pixels, scale pixels a point, with the operations the
// views need: rectangles and rounded rectangles, pictures (stretchable ones keep their caps),
// lines of text as TextMetrics lays them out, clipping, groups drawn at an alpha, and moving the
// origin. Coordinates are points; the scale is applied underneath.
//
// Text is drawn in the one pinned CJK family at 72 dpi, so that one point of font size is one
// pixel before scaling, and every character the family has no glyph for is counted.
class Painter {
public:
    // The one family every text is drawn in, so that pictures are the same on every machine
    // that has it.
    static constexpr const char* kFontFamily = "WenQuanYi Micro Hei";

    // A transparent picture of the size in pixels.
    Painter(int widthPixels, int heightPixels, double scale);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // The picture as PNG bytes; std::nullopt (and a log line) when it cannot be encoded.
    std::optional<std::vector<std::uint8_t>> pngBytes();
    // How many characters drawn so far had no glyph in the font (drawn as boxes).
    int unknownGlyphs() const;

    // The state stack: origin, clip and the current group.
    void save();
    void restore();
    void translate(double dx, double dy);
    void clipToRoundedRect(const Rect& rect, double radius);
    // What is drawn between beginGroup and endGroup is put down at once, at the alpha. Ending the
    // group also drops the clips set inside it.
    void beginGroup();
    void endGroup(double alpha);

    // Shapes. The radius is kept within half the shorter side; 0 gives a plain rectangle.
    void fillRoundedRect(const Rect& rect, double radius, const Color& color);
    void strokeRoundedRect(const Rect& rect, double radius, double lineWidth, const Color& color);
    // An open line through the points.
    void strokePolyline(const std::vector<Point>& points, double lineWidth, const Color& color);

    // Stretches the picture over the box; a placeholder when its pixels cannot be read (a fetched
    // JPEG, a damaged file). A stretchable picture keeps its caps (points) at the edges and
    // stretches the middle; caps wider than the box are squeezed to fit it.
    void drawPicture(const Picture& picture, const Rect& box);
    // The neutral box that stands for a picture still loading or unreadable.
    void drawPlaceholder(const Rect& box);

    // Draws each laid-out line in the line box the measurement gave it: lines stacked from top,
    // each aligned within the box by the width of its glyphs as drawn and centred in its line
    // height.
    // colorAt(line start byte, character index within the line) gives each character's colour.
    // Returns, for each line, the box its glyphs were put in (points): the font's glyphs may be
    // narrower or wider than the measurement, so a caret that follows the text goes after this box.
    using CharacterColor = std::function<Color(std::size_t lineStart, std::size_t indexInLine)>;
    std::vector<Rect> drawTextLines(const TextLayout& layout, const Font& font, const Rect& box, double top,
                                    TextAlignment alignment, const CharacterColor& colorAt);
    // The width (points) the glyphs of the one-line text take as drawTextLines puts them down,
    // before any narrowing to a box: what a view that scrolls its text needs to place it.
    double drawnWidth(std::string_view text, const Font& font);
    // The same with one colour for every character.
    std::vector<Rect> drawTextLines(const TextLayout& layout, const Font& font, const Rect& box, double top,
                                    TextAlignment alignment, const Color& color);

    // How texts are put down: drawn (the default), left out (the picture without its texts), or
    // each line drawn whole in the colour given for it, in the order lines are drawn (the lines
    // past the list drawn as usual). The observer, when set, hears of every line as it is drawn
    // or left out: its number, its text, the colour of its first character and the box it covers, in pixels
    // of the picture and within the current clip (a line clipped away entirely is not heard of).
    enum class TextMode { Draw, Omit, Substitute };
    struct DrawnLine {
        // The line's number among those drawn so far, from 0 (clipped ones too).
        std::size_t index = 0;
        std::string text;
        Color color;
        Rect pixels;
    };
    using TextObserver = std::function<void(const DrawnLine&)>;
    void setTextMode(TextMode mode, std::vector<Color> substitutes = {});
    void setTextObserver(TextObserver observer);
    // The picture's pixels so far, row by row, each as 0xAARRGGBB with the colour not
    // premultiplied.
    std::vector<std::uint32_t> pixels();
    int width() const;
    int height() const;

    // The number of characters of the UTF-8 text; a byte that does not begin a valid sequence
    // counts as one.
    static std::size_t characterCount(std::string_view text);

    // The family fontconfig actually uses to draw the text in the pinned family; empty when
    // there is nothing to draw.
    static std::string resolvedFontFamily(std::string_view text);

private:
    void observeLine(std::size_t index, const TextLine& line, const Color& color, const Rect& box);

    struct Canvas;
    std::unique_ptr<Canvas> canvas_;
};

}  // namespace platform
