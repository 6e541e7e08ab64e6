/*
 * Draws a view tree into a Painter and builds the PNG and the text reports on that drawing.
 * drawWhole draws the tree depth first with drawTree and then any window's keyboard.
 * renderToPngBytes draws once, and textsOnScreen draws three times with different text modes and
 * compares the pixel buffers. The file-scope viewDrawing pointer is set only while a view's own
 * draw runs, so the text observer can tell which view drew a line.
 */
#include "platform/ui/Renderer.h"

#include <cmath>
#include <map>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/Control.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Painter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Draws the view with its origin (its bounds' top-left corner) at the painter's origin, then its
// subviews offset by their frames and by the view's bounds origin, so a scrolled view shows its
// content moved.
// The view drawing its own content, for those that listen to the painter's texts.
const View* viewDrawing = nullptr;

// Each save is matched by a restore; the inner save limits the bounds-origin translation to the
// subviews, so drawBorder runs in the view's own coordinates.
void drawTree(const View& view, Painter& painter) {
    if (view.isHidden() || view.alpha() <= 0) {
        return;
    }
    const Rect box(Point{}, view.bounds().size);
    const Layer& layer = view.layer();
    painter.save();
    // A view of partial alpha goes, with its whole subtree, into one group that endGroup
    // composites at that alpha.
    const bool grouped = view.alpha() < 1;
    if (grouped) {
        painter.beginGroup();
    }
    view.drawBackground(painter);
    if (view.clipsToBounds() || layer.masksToBounds) {
        painter.clipToRoundedRect(box, layer.cornerRadius);
    }
    // Cleared right after draw, so texts drawn by backgrounds or borders get no view class, place
    // or control.
    viewDrawing = &view;
    view.draw(painter);
    viewDrawing = nullptr;
    painter.save();
    painter.translate(-view.bounds().x(), -view.bounds().y());
    for (const auto& subview : view.subviews()) {
        const Rect frame = subview->frame();
        painter.save();
        painter.translate(frame.x(), frame.y());
        drawTree(*subview, painter);
        painter.restore();
    }
    painter.restore();
    view.drawBorder(painter);
    if (grouped) {
        // Ending the group also drops this view's own clip, keeping its superviews' clips.
        painter.endGroup(view.alpha());
    }
    painter.restore();
}

// Over a window one of whose fields is first responder, the keyboard that field asks for across
// the bottom of the screen, on top of everything the window holds.
void drawKeyboardOver(const View& view, Painter& painter) {
    const auto* window = dynamic_cast<const Window*>(&view);
    if (window == nullptr) {
        return;
    }
    const auto keyboard = window->keyboard();
    if (!keyboard) {
        return;
    }
    painter.save();
    painter.translate(keyboard->frame().x(), keyboard->frame().y());
    drawTree(*keyboard, painter);
    painter.restore();
}

void drawWhole(const View& view, Painter& painter) {
    drawTree(view, painter);
    drawKeyboardOver(view, painter);
}

// A navigation bar anywhere above wins, even over a nearer button; otherwise the first button on
// the way up, else an empty place.
std::string placeOf(const View* view) {
    std::string place;
    for (const View* at = view; at != nullptr; at = at->superview()) {
        if (dynamic_cast<const NavigationBar*>(at) != nullptr) {
            return "navigation bar";
        }
        if (place.empty() && dynamic_cast<const Button*>(at) != nullptr) {
            place = "button";
        }
    }
    return place;
}

// Sums the squared differences of the three low bytes only, so alpha is ignored: equal colours
// give 0, black against white gives 3 × 255² = 195075.
int channelDistance(std::uint32_t a, std::uint32_t b) {
    int distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        distance += d * d;
    }
    return distance;
}

// A colour of its own for each line: multiplying by an odd number is one-to-one modulo 2^24.
std::uint32_t markOfLine(std::size_t index) {
    // Index 0 maps to the multiplier itself rather than to 0, and marks repeat only after 2^24
    // lines.
    return static_cast<std::uint32_t>(((index + 1) * 0x9E3779u) & 0xffffffu);
}

// The nearest Control on the way up decides, even when one further up is disabled; text outside
// any control counts as enabled.
bool isEnabledWhereDrawn(const View* view) {
    for (const View* at = view; at != nullptr; at = at->superview()) {
        if (const auto* control = dynamic_cast<const Control*>(at)) {
            return control->isEnabled();
        }
    }
    return true;
}

}  // namespace

std::vector<TextOnScreen> Renderer::textsOnScreen(const View& view, double scale) {
    std::vector<TextOnScreen> texts;
    std::vector<std::size_t> lineIndices;
    const Size size = view.bounds().size;
    // The small epsilon stops floating error from adding a whole pixel: 100 × 1.1 gives
    // 110.00000000000001, which becomes 110 rather than 111.
    const double width = std::ceil(size.width * scale - 1e-9);
    const double height = std::ceil(size.height * scale - 1e-9);
    // The negated comparisons also reject NaN sizes; here a refusal returns no texts and writes no
    // log line.
    if (!std::isfinite(scale) || scale <= 0 || !(width >= 1) || !(height >= 1) || width > kMaximumSide ||
        height > kMaximumSide) {
        return texts;
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);

    Painter drawn(w, h, scale);
    drawWhole(view, drawn);
    const std::vector<std::uint32_t> asDrawn = drawn.pixels();

    Painter bare(w, h, scale);
    bare.setTextMode(Painter::TextMode::Omit);
    // Lines are collected during the text-free pass; lineIndices keeps each line's index in the
    // painter's numbering, which picks its mark later.
    bare.setTextObserver([&](const Painter::DrawnLine& line) {
        TextOnScreen text;
        text.text = line.text;
        text.color = line.color;
        text.pixels = line.pixels;
        if (viewDrawing != nullptr) {
            text.viewClass = classNameOf(typeid(*viewDrawing));
            text.place = placeOf(viewDrawing);
            text.enabled = isEnabledWhereDrawn(viewDrawing);
        }
        texts.push_back(std::move(text));
        lineIndices.push_back(line.index);
    });
    drawWhole(view, bare);
    const std::vector<std::uint32_t> withoutText = bare.pixels();

    // Visits the line's box, cut to the picture, as row-major indices into the pixel buffers; a
    // box wholly outside visits nothing.
    const auto forEachPixel = [&](const TextOnScreen& text, const auto& visit) {
        const int left = static_cast<int>(text.pixels.x());
        const int top = static_cast<int>(text.pixels.y());
        const int right = std::min(w, static_cast<int>(text.pixels.x() + text.pixels.width()));
        const int bottom = std::min(h, static_cast<int>(text.pixels.y() + text.pixels.height()));
        for (int y = std::max(0, top); y < bottom; ++y) {
            for (int x = std::max(0, left); x < right; ++x) {
                visit(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x));
            }
        }
    };

    // Every line drawn opaque in a colour of its own: the pixels of the box that are exactly
    // that colour are the line's own, seen as drawn (nothing over them, not dimmed).
    std::vector<Color> marks(lineIndices.empty() ? 0 : lineIndices.back() + 1);
    // One mark for every index up to the highest seen, so that a mark can be looked up by index;
    // there are none when no text was drawn.
    for (std::size_t index = 0; index < marks.size(); ++index) {
        const std::uint32_t mark = markOfLine(index);
        marks[index] = Color::fromBytes(static_cast<int>(mark >> 16), static_cast<int>((mark >> 8) & 0xff),
                                        static_cast<int>(mark & 0xff));
    }
    Painter marked(w, h, scale);
    marked.setTextMode(Painter::TextMode::Substitute, marks);
    drawWhole(view, marked);
    const std::vector<std::uint32_t> withMarks = marked.pixels();

    // Ties for the commonest backdrop pixel go to the smallest pixel value, as the map is walked
    // in order and only a larger count replaces the choice.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        TextOnScreen& text = texts[i];
        std::map<std::uint32_t, int> counts;
        forEachPixel(text, [&](std::size_t at) { ++counts[withoutText[at]]; });
        int most = 0;
        for (const auto& [pixel, count] : counts) {
            if (count > most) {
                most = count;
                text.backdrop = pixel;
            }
        }
        const std::uint32_t mark = 0xff000000u | markOfLine(lineIndices[i]);
        text.ink = text.backdrop;
        int furthest = -1;
        forEachPixel(text, [&](std::size_t at) {
            // A pixel is the line's own only if the marked picture has the mark there and the
            // text-free picture does not, so a backdrop that matches the mark is not taken for a
            // glyph.
            if (withMarks[at] == mark && withoutText[at] != mark) {
                text.shows = true;
                // The showing pixel furthest from the backdrop becomes the ink; with none, ink
                // stays the backdrop and shows stays false.
                const int distance = channelDistance(asDrawn[at], text.backdrop);
                if (distance > furthest) {
                    furthest = distance;
                    text.ink = asDrawn[at];
                }
            }
        });
    }
    return texts;
}

std::optional<std::vector<std::uint8_t>> Renderer::renderToPngBytes(const View& view, double scale,
                                                                    RenderResult* result) {
    RenderResult report;
    const Size size = view.bounds().size;
    const double width = std::ceil(size.width * scale - 1e-9);
    const double height = std::ceil(size.height * scale - 1e-9);
    // The same size rules as textsOnScreen, but here a refusal logs and still fills the result,
    // with ok false and zero size.
    if (!std::isfinite(scale) || scale <= 0 || !(width >= 1) || !(height >= 1) || width > kMaximumSide ||
        height > kMaximumSide) {
        Log::warning("Renderer cannot draw a picture of " + view.bounds().description() + " at scale " +
                     std::to_string(scale));
        if (result) {
            *result = report;
        }
        return std::nullopt;
    }
    report.width = static_cast<int>(width);
    report.height = static_cast<int>(height);

    Painter painter(report.width, report.height, scale);
    drawWhole(view, painter);
    // The glyph count is reported even when PNG encoding then fails.
    report.unknownGlyphs = painter.unknownGlyphs();
    auto bytes = painter.pngBytes();
    if (!bytes) {
        if (result) {
            *result = report;
        }
        return std::nullopt;
    }
    report.ok = true;
    if (result) {
        *result = report;
    }
    return bytes;
}

RenderResult Renderer::renderToPng(const View& view, const std::filesystem::path& path, double scale) {
    RenderResult report;
    auto bytes = renderToPngBytes(view, scale, &report);
    // A failed render returns its report as is, with ok false.
    if (!bytes) {
        return report;
    }
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!Files::writeAtomically(path, data)) {
        Log::warning("Renderer cannot write the picture " + path.string());
        // The size and glyph count stay in the report although the write failed.
        report.ok = false;
    }
    return report;
}

std::string Renderer::resolvedFontFamily(std::string_view text) {
    return Painter::resolvedFontFamily(text);
}

}  // namespace platform
