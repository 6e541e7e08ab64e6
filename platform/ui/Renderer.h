#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Painter.h"

namespace platform {

class View;

// What a rendering did: whether the picture was made (and written), how many characters had no
// glyph in the font and were drawn as boxes, and the picture's size in pixels.
struct RenderResult {
    bool ok = false;
    int unknownGlyphs = 0;
    int width = 0;
    int height = 0;

    explicit operator bool() const { return ok; }
};

// One line of text of a picture, as a reader sees it against what is behind it. Colours are
// 0xAARRGGBB, not premultiplied.
struct TextOnScreen {
    std::string text;
    // The colour the view drew the line in (its first character's).
    Color color;
    // The box the line covers, in pixels of the picture, within the clips of its views.
    Rect pixels;
    // The class of the view that drew it (empty when no view's own drawing did), and where that
    // view is: "navigation bar" (on a
    // navigation bar: its title and items), "button" (a button's title elsewhere) or "".
    std::string viewClass;
    std::string place;
    // Whether the control it belongs to (if any) is enabled.
    bool enabled = true;
    // Whether any of it shows as drawn: false when what is drawn after it covers or dims all of
    // it (a screen under an alert's dimming, say).
    bool shows = false;
    // The commonest pixel of the box in the picture drawn without any text.
    std::uint32_t backdrop = 0;
    // The pixel of the line's glyphs that stands out most from the backdrop in the picture as
    // drawn (the core of a glyph); the backdrop when nothing of the line shows.
    std::uint32_t ink = 0;
};

// Draws a view and its subviews into a PNG picture of the view's bounds, scale pixels a point,
// through a Painter.
//
// Each shown view draws, in order: its background (View::drawBackground), its own content
// (View::draw: a label its text, an image view its picture ...), its subviews (offset by their
// frames and by the view's bounds origin, so a scrolled view shows its content moved), then its
// border on top (View::drawBorder). Hidden views and views of alpha 0 are skipped with their
// subtree; a view of partial alpha is drawn as a group at that alpha. clipsToBounds or the
// layer's masksToBounds clip the content and the subviews to the (rounded) bounds.
//
// A window one of whose fields is first responder gets the keyboard drawn over its content, across
// the bottom of the screen, as the user would see it: the layout the field's keyboard type asks
// for (Window::keyboard). The keyboard is no view of the tree.
//
// The views are drawn as they are: lay them out first when a layout is pending.
class Renderer {
public:
    static constexpr double kDefaultScale = 2;
    // The one family every text is drawn in, so that pictures are the same on every machine
    // that has it.
    static constexpr const char* kFontFamily = Painter::kFontFamily;
    // Pictures larger than this many pixels a side are refused.
    static constexpr int kMaximumSide = 16384;

    // Renders and writes the PNG atomically. A failed write (or an empty or oversized picture)
    // gives ok false and a log line.
    static RenderResult renderToPng(const View& view, const std::filesystem::path& path,
                                    double scale = kDefaultScale);
    // The PNG's bytes; std::nullopt (and a log line) when the picture cannot be made. The result,
    // when given, receives the report.
    static std::optional<std::vector<std::uint8_t>> renderToPngBytes(const View& view,
                                                                     double scale = kDefaultScale,
                                                                     RenderResult* result = nullptr);

    // Every line of text the picture of the view shows, in drawing order, with the pixels
    // behind it: the view is drawn three times (as it is, without texts, and with every line in
    // a colour of its own, which finds the pixels of each line's glyphs that show as drawn).
    static std::vector<TextOnScreen> textsOnScreen(const View& view, double scale = kDefaultScale);

    // The family fontconfig actually uses to draw the text in the pinned family; empty when
    // there is nothing to draw.
    static std::string resolvedFontFamily(std::string_view text);
};

}  // namespace platform
