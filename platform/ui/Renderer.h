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
// the bottom of the screen, as the user would see it; the keyboard is no view of the tree.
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

    // The family fontconfig actually uses to draw the text in the pinned family; empty when
    // there is nothing to draw.
    static std::string resolvedFontFamily(std::string_view text);
};

}  // namespace platform
