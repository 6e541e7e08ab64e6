/*
 * Renders into an ARGB32 cairo surface whose context is scaled once, so callers draw in points.
 * Shapes go straight through cairo, and text is laid out line by line with pango at 72 dpi.
 * Pictures come from PNG or JPEG bytes or files and are stretched whole or as nine slices;
 * unreadable ones become a placeholder box. Drawn text lines share a running index on the canvas
 * that setTextMode resets; it picks substitute colours and labels what the text observer gets.
 * Results leave as PNG bytes or unpremultiplied pixels.
 */
#include "platform/ui/Painter.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/Log.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/JpegDecoder.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"

namespace platform {

// Owners of the cairo and pango objects; named, as the canvas below (a class of the header) holds
// some of them.
namespace painterhandles {

// Each deleter releases its object with the matching cairo, GLib or pango call, so the unique_ptr
// aliases free them on every return path.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

struct PangoContextDeleter {
    void operator()(PangoContext* context) const { g_object_unref(context); }
};
using PangoContextPtr = std::unique_ptr<PangoContext, PangoContextDeleter>;

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

struct AttrListDeleter {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListDeleter>;

}  // namespace painterhandles

namespace {

// Pango at this resolution makes one point of font size one unit of user space; the scale of the
// picture is then only the cairo transformation.
constexpr double kTextDpi = 72;

const Color kPlaceholderFill = Color::fromBytes(229, 229, 234);
const Color kPlaceholderStroke = Color::fromBytes(199, 199, 204);

using namespace painterhandles;

// The length in bytes of the UTF-8 sequence at the start of text, or 1 for a byte that does not
// begin a valid sequence (counted as one character, as TextMetrics does).
std::size_t sequenceLength(std::string_view text) {
    // The caller passes non-empty text. Lead bytes follow UTF-8: 0xF0–0xF4 start four bytes,
    // 0xE0–0xEF three and 0xC2–0xDF two. Any other lead byte counts as one. A sequence that is cut
    // short, or has a byte not of the form 10xxxxxx, also counts as one; for example "é" (C3 A9)
    // is 2.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = lead <= 0xEF ? 3 : 1;
    } else if (lead >= 0xC2) {
        length = 2;
    }
    if (length > text.size()) {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return length;
}

void setColor(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, color.r(), color.g(), color.b(), color.a());
}

// A rectangle with rounded corners (the radius is kept within half the shorter side).
void roundedRectPath(cairo_t* cr, const Rect& rect, double radius) {
    // The radius is clamped to half the shorter side. For example, a 20x10 rectangle with radius 8
    // uses 5, which gives round ends. A radius of 0 or less gives a plain rectangle.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    cairo_new_path(cr);
    if (r <= 0) {
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        return;
    }
    const double left = rect.minX();
    const double top = rect.minY();
    const double right = rect.maxX();
    const double bottom = rect.maxY();
    // Four quarter arcs go clockwise from the top-right corner; cairo joins them with the straight
    // edges.
    cairo_arc(cr, right - r, top + r, r, -M_PI / 2, 0);
    cairo_arc(cr, right - r, bottom - r, r, 0, M_PI / 2);
    cairo_arc(cr, left + r, bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Every text is drawn in the pinned family, at the font's size (points, which are pixels at
// kTextDpi), bold when the font is.
FontDescriptionPtr describeFont(const Font& font) {
    // Pango sizes are in PANGO_SCALE units, so a 17-point font becomes 17 × 1024 = 17408 and
    // rounds to the nearest unit.
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), Painter::kFontFamily);
    pango_font_description_set_size(description.get(),
                                    static_cast<int>(std::lround(font.size() * PANGO_SCALE)));
    pango_font_description_set_weight(description.get(),
                                      font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return description;
}

// A pango layout of one line of text in the font.
LayoutPtr lineLayout(PangoContext* context, const PangoFontDescription* description, std::string_view text) {
    // The text is passed with its byte length, so it needs no terminating zero.
    LayoutPtr layout(pango_layout_new(context));
    pango_layout_set_font_description(layout.get(), description);
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    return layout;
}

// A pango context drawing at 72 dpi without hinted metrics, so text sizes do not depend on the
// picture's scale.
PangoContextPtr makePangoContext(cairo_t* cr) {
    // A resolution of 72 dpi makes points equal user units. Switching hinting off keeps glyph
    // advances from snapping to the device grid, so widths stay the same at any picture scale.
    PangoContextPtr pango(pango_cairo_create_context(cr));
    pango_cairo_context_set_resolution(pango.get(), kTextDpi);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango.get(), options);
    cairo_font_options_destroy(options);
    return pango;
}

// A cursor over borrowed bytes. The data must outlive the PNG read that uses it.
struct ByteReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // Fails when fewer bytes remain than cairo asks for. Since at never passes size, the
    // subtraction cannot wrap.
    if (reader->size - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    // Appends every chunk cairo writes. Growing the vector cannot fail here other than by
    // throwing.
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A cairo surface of decoded JPEG pixels; nullptr when the data cannot be decoded.
SurfacePtr jpegSurface(const std::vector<std::uint8_t>& bytes) {
    const std::optional<JpegDecoder::Pixels> pixels = JpegDecoder::decode(bytes);
    if (!pixels) {
        return nullptr;
    }
    // In RGB24 each pixel is a 32-bit word with red in bits 16–23; the top byte is unused.
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels->width, pixels->height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // Flushing before writing the data directly, and mark_dirty after, are cairo's rules for
    // touching a surface's memory.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < pixels->height; ++y) {
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::uint8_t* in = pixels->rgb.data() + static_cast<std::size_t>(y) * pixels->width * 3;
        for (int x = 0; x < pixels->width; ++x, in += 3) {
            // Packs one decoded pixel, for example (255, 128, 0), into 0x00FF8000. Rows advance by
            // stride on the surface, but by width × 3 in the decoded data.
            out[x] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | std::uint32_t{in[2]};
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

// The picture's pixels, or nullptr when they cannot be read (a damaged file).
SurfacePtr loadPicture(const Picture& picture) {
    // In-memory image bytes win over a path. JPEG is chosen by the image's format or by a ".jpg"
    // extension, and anything else is read as PNG. Empty bytes or no source at all give nullptr
    // without a warning.
    SurfacePtr surface;
    if (const auto& image = picture.image()) {
        if (image->bytes.empty()) {
            return nullptr;
        }
        if (image->format == Image::Format::Jpeg) {
            return jpegSurface(image->bytes);
        }
        ByteReader reader{image->bytes.data(), image->bytes.size()};
        surface.reset(cairo_image_surface_create_from_png_stream(readBytes, &reader));
    } else if (!picture.path().empty()) {
        if (picture.path().extension() == ".jpg") {
            const auto bytes = JpegDecoder::readFile(picture.path());
            return bytes ? jpegSurface(*bytes) : nullptr;
        }
        surface.reset(cairo_image_surface_create_from_png(picture.path().c_str()));
    } else {
        return nullptr;
    }
    // Cairo returns an error surface rather than null when reading a PNG fails, so the status
    // check catches both stream and file failures.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        Log::warning("Renderer cannot read the pixels of image " + picture.description());
        return nullptr;
    }
    return surface;
}

// Gives every character one foreground and one alpha attribute spanning its bytes. colorAt
// receives the line's start and the character's index within the line, counted as characterCount
// counts. Channels map 0–1 onto 0–65535, so 0.5 becomes 32768.
AttrListPtr colorAttributes(const TextLine& line, const Painter::CharacterColor& colorAt) {
    AttrListPtr list(pango_attr_list_new());
    std::string_view text = line.text;
    std::size_t byte = 0;
    std::size_t index = 0;
    while (byte < text.size()) {
        const std::size_t length = sequenceLength(text.substr(byte));
        const Color color = colorAt(line.start, index);
        auto channel = [](double value) { return static_cast<guint16>(std::lround(value * 65535)); };
        PangoAttribute* foreground =
            pango_attr_foreground_new(channel(color.r()), channel(color.g()), channel(color.b()));
        foreground->start_index = static_cast<guint>(byte);
        foreground->end_index = static_cast<guint>(byte + length);
        pango_attr_list_insert(list.get(), foreground);
        PangoAttribute* alpha = pango_attr_foreground_alpha_new(channel(color.a()));
        alpha->start_index = static_cast<guint>(byte);
        alpha->end_index = static_cast<guint>(byte + length);
        pango_attr_list_insert(list.get(), alpha);
        byte += length;
        ++index;
    }
    return list;
}

// Where a line of the width starts in the box, by the alignment.
double alignedX(const Rect& box, double width, TextAlignment alignment) {
    // Example: in a box at x 10 and 100 wide, a 40-wide line starts at 40 when centred, 70
    // right-aligned and 10 otherwise.
    if (alignment == TextAlignment::Center) {
        return box.x() + (box.width() - width) / 2;
    }
    if (alignment == TextAlignment::Right) {
        return box.x() + box.width() - width;
    }
    return box.x();
}

}  // namespace

// Holds the drawing state behind the header's Painter. unknownGlyphs adds up over all drawn lines;
// linesDrawn is the running line index since the last setTextMode.
struct Painter::Canvas {
    SurfacePtr surface;
    ContextPtr cr;
    PangoContextPtr pango;
    int unknownGlyphs = 0;
    TextMode textMode = TextMode::Draw;
    std::vector<Color> substitutes;
    std::size_t linesDrawn = 0;
    TextObserver textObserver;

    // Draws the source rectangle of the surface (pixels) stretched over the target (points).
    void drawSlice(cairo_surface_t* source, const Rect& from, const Rect& target) {
        // A slice that is empty on either side draws nothing. Padding the pattern's edges keeps
        // the border pixels from blending with transparency when the slice is scaled.
        if (from.width() <= 0 || from.height() <= 0 || target.width() <= 0 || target.height() <= 0) {
            return;
        }
        cairo_t* c = cr.get();
        cairo_save(c);
        cairo_rectangle(c, target.x(), target.y(), target.width(), target.height());
        cairo_clip(c);
        cairo_translate(c, target.x(), target.y());
        // Maps source pixels onto target points. For example, a 10x10 slice into a 20x40 target
        // scales by 2 and 4.
        cairo_scale(c, target.width() / from.width(), target.height() / from.height());
        cairo_set_source_surface(c, source, -from.x(), -from.y());
        cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
        cairo_paint(c);
        cairo_restore(c);
    }
};

// The scale is applied once, before the pango context is made, so every later coordinate and font
// size is in points.
Painter::Painter(int widthPixels, int heightPixels, double scale) : canvas_(std::make_unique<Canvas>()) {
    canvas_->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, widthPixels, heightPixels));
    canvas_->cr.reset(cairo_create(canvas_->surface.get()));
    cairo_scale(canvas_->cr.get(), scale, scale);
    canvas_->pango = makePangoContext(canvas_->cr.get());
}

Painter::~Painter() = default;

std::optional<std::vector<std::uint8_t>> Painter::pngBytes() {
    // Pending drawing is flushed so the encoded PNG holds everything drawn so far.
    cairo_surface_flush(canvas_->surface.get());
    std::vector<std::uint8_t> bytes;
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(canvas_->surface.get(), appendBytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        Log::warning(std::string("Renderer cannot encode the PNG: ") + cairo_status_to_string(status));
        return std::nullopt;
    }
    return bytes;
}

int Painter::unknownGlyphs() const {
    return canvas_->unknownGlyphs;
}

void Painter::setTextMode(TextMode mode, std::vector<Color> substitutes) {
    canvas_->textMode = mode;
    canvas_->substitutes = std::move(substitutes);
    // Resetting the count makes the first line drawn after the call take substitutes[0].
    canvas_->linesDrawn = 0;
}

void Painter::setTextObserver(TextObserver observer) {
    canvas_->textObserver = std::move(observer);
}

int Painter::width() const {
    return cairo_image_surface_get_width(canvas_->surface.get());
}

int Painter::height() const {
    return cairo_image_surface_get_height(canvas_->surface.get());
}

// The surface stores premultiplied ARGB. Each pixel is copied out at its row's stride into a
// tightly packed width × height vector, row after row.
std::vector<std::uint32_t> Painter::pixels() {
    cairo_surface_t* surface = canvas_->surface.get();
    cairo_surface_flush(surface);
    const int w = width();
    const int h = height();
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> result(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, sizeof pixel);
            const std::uint32_t alpha = pixel >> 24;
            if (alpha != 0 && alpha != 255) {
                // Premultiplied in the surface: the components back to their own values.
                const auto unpremultiply = [alpha](std::uint32_t component) {
                    // Rounds to the nearest value. For example, alpha 128 and a stored 64 give
                    // (16320 + 64) / 128 = 128. Alpha 0 and 255 pixels stay as stored.
                    return std::min<std::uint32_t>(255, (component * 255 + alpha / 2) / alpha);
                };
                pixel = (alpha << 24) | (unpremultiply((pixel >> 16) & 0xff) << 16) |
                        (unpremultiply((pixel >> 8) & 0xff) << 8) | unpremultiply(pixel & 0xff);
            }
            result[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                pixel;
        }
    }
    return result;
}

void Painter::save() {
    cairo_save(canvas_->cr.get());
}

void Painter::restore() {
    cairo_restore(canvas_->cr.get());
}

void Painter::translate(double dx, double dy) {
    cairo_translate(canvas_->cr.get(), dx, dy);
}

void Painter::clipToRoundedRect(const Rect& rect, double radius) {
    roundedRectPath(canvas_->cr.get(), rect, radius);
    cairo_clip(canvas_->cr.get());
}

void Painter::beginGroup() {
    cairo_push_group(canvas_->cr.get());
}

// Pairs with beginGroup. Everything drawn since then is composited at once with the given opacity,
// so overlaps inside the group do not add up.
void Painter::endGroup(double alpha) {
    cairo_pop_group_to_source(canvas_->cr.get());
    cairo_paint_with_alpha(canvas_->cr.get(), alpha);
}

void Painter::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
    cairo_t* cr = canvas_->cr.get();
    roundedRectPath(cr, rect, radius);
    setColor(cr, color);
    cairo_fill(cr);
}

void Painter::strokeRoundedRect(const Rect& rect, double radius, double lineWidth, const Color& color) {
    cairo_t* cr = canvas_->cr.get();
    roundedRectPath(cr, rect, radius);
    cairo_set_line_width(cr, lineWidth);
    setColor(cr, color);
    cairo_stroke(cr);
}

void Painter::strokePolyline(const std::vector<Point>& points, double lineWidth, const Color& color) {
    // Fewer than two points draws nothing. The save and restore keep the round caps and joins from
    // leaking into later strokes.
    if (points.size() < 2) {
        return;
    }
    cairo_t* cr = canvas_->cr.get();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, points.front().x, points.front().y);
    for (std::size_t i = 1; i < points.size(); ++i) {
        cairo_line_to(cr, points[i].x, points[i].y);
    }
    cairo_set_line_width(cr, lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, color);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A picture is fetched and decoded again on every call.
void Painter::drawPicture(const Picture& picture, const Rect& box) {
    if (box.isEmpty()) {
        return;
    }
    SurfacePtr surface = loadPicture(picture);
    if (!surface) {
        drawPlaceholder(box);
        return;
    }
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    if (width <= 0 || height <= 0) {
        drawPlaceholder(box);
        return;
    }
    // With no cap insets the whole image stretches over the box. Otherwise it is cut into nine
    // slices: the corners keep their size, the edges stretch one way and the centre stretches both
    // ways.
    const EdgeInsets caps = picture.capInsets();
    if (caps == EdgeInsets{}) {
        canvas_->drawSlice(surface.get(), Rect(0, 0, width, height), box);
        return;
    }
    // The insets are in points, and the picture's scale turns them into pixels. For example, a
    // 60-pixel-wide image at scale 2 with left and right insets of 10 gives source edges 0, 20,
    // 40, 60. A scale of 0 or less counts as 1.
    const double scale = picture.scale() > 0 ? picture.scale() : 1;
    const double sourceX[] = {0, caps.left * scale, width - caps.right * scale, static_cast<double>(width)};
    const double sourceY[] = {0, caps.top * scale, height - caps.bottom * scale, static_cast<double>(height)};
    // A box narrower than both caps shrinks them in proportion. For example, 15 points against
    // caps of 10 + 10 gives 0.75, so each cap draws 7.5 wide and the centre column, 0 wide, is
    // skipped by drawSlice. The 1e-9 floor avoids dividing by zero.
    const double squeezeX = std::min(1.0, box.width() / std::max(1e-9, caps.left + caps.right));
    const double squeezeY = std::min(1.0, box.height() / std::max(1e-9, caps.top + caps.bottom));
    const double targetX[] = {box.minX(), box.minX() + caps.left * squeezeX,
                              box.maxX() - caps.right * squeezeX, box.maxX()};
    const double targetY[] = {box.minY(), box.minY() + caps.top * squeezeY,
                              box.maxY() - caps.bottom * squeezeY, box.maxY()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            canvas_->drawSlice(surface.get(),
                               Rect(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                                    sourceY[row + 1] - sourceY[row]),
                               Rect(targetX[column], targetY[row], targetX[column + 1] - targetX[column],
                                    targetY[row + 1] - targetY[row]));
        }
    }
}

void Painter::drawPlaceholder(const Rect& box) {
    if (box.isEmpty()) {
        return;
    }
    cairo_t* cr = canvas_->cr.get();
    cairo_save(cr);
    cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
    setColor(cr, kPlaceholderFill);
    cairo_fill(cr);
    // The border is 1 point wide, thinner for boxes under 2 points. It is inset by half its width
    // so the stroke stays inside the box.
    const double line = std::min({1.0, box.width() / 2, box.height() / 2});
    cairo_rectangle(cr, box.x() + line / 2, box.y() + line / 2, box.width() - line, box.height() - line);
    cairo_set_line_width(cr, line);
    setColor(cr, kPlaceholderStroke);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Measures the pango logical width of one line, with no wrapping and no drawing.
double Painter::drawnWidth(std::string_view text, const Font& font) {
    if (text.empty()) {
        return 0;
    }
    const LayoutPtr pangoLayout = lineLayout(canvas_->pango.get(), describeFont(font).get(), text);
    PangoRectangle logical;
    pango_layout_get_extents(pangoLayout.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

std::vector<Rect> Painter::drawTextLines(const TextLayout& layout, const Font& font, const Rect& box,
                                         double top, TextAlignment alignment, const Color& color) {
    // Every character of every line gets the same colour.
    return drawTextLines(layout, font, box, top, alignment, [&](std::size_t, std::size_t) { return color; });
}

std::vector<Rect> Painter::drawTextLines(const TextLayout& layout, const Font& font, const Rect& box,
                                         double top, TextAlignment alignment, const CharacterColor& colorAt) {
    std::vector<Rect> drawn;
    if (layout.lines.empty()) {
        return drawn;
    }
    cairo_t* cr = canvas_->cr.get();
    const FontDescriptionPtr description = describeFont(font);
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& line = layout.lines[i];
        // An empty line still returns a zero-width box at its aligned x, so the result keeps one
        // rect per line. It is not counted in linesDrawn.
        if (line.text.empty()) {
            drawn.push_back(Rect(alignedX(box, 0, alignment),
                                 top + static_cast<double>(i) * layout.lineHeight, 0, layout.lineHeight));
            continue;
        }
        const LayoutPtr pangoLayout = lineLayout(canvas_->pango.get(), description.get(), line.text);
        pango_layout_set_attributes(pangoLayout.get(), colorAttributes(line, colorAt).get());
        // Counted for every non-empty line, even in Omit mode.
        canvas_->unknownGlyphs += pango_layout_get_unknown_glyphs_count(pangoLayout.get());

        PangoRectangle logical;
        pango_layout_get_extents(pangoLayout.get(), nullptr, &logical);
        const double height = static_cast<double>(logical.height) / PANGO_SCALE;
        // The font's glyphs may be wider than the measurement ("“", "—", capitals): such a line
        // takes room up to its box's width and is narrowed to fit past that, so text never runs
        // out of the box its view was sized for.
        const double drawnWidth = static_cast<double>(logical.width) / PANGO_SCALE;
        // The room is the box width when that is finite and wider than the measured width;
        // otherwise it is the measured width. For example, a box of 100 with a measured 90 and
        // drawn 110 gives room 100, squeeze about 0.909 and a drawn width of 100.
        const double room = std::isfinite(box.width()) && box.width() > line.width ? box.width() : line.width;
        const double squeeze = room > 0 && drawnWidth > room ? room / drawnWidth : 1.0;
        // The observer's box is at least the measured width, even when the glyphs come out
        // narrower.
        const double width = std::max(line.width, drawnWidth * squeeze);
        // Centred and right-aligned lines are placed by their glyphs, which may be narrower than
        // the measurement: a version number centred under a logo is centred as it shows.
        const double x = alignedX(box, drawnWidth * squeeze, alignment);
        // The glyphs' logical height is centred within the row height. Row i starts i line heights
        // below top.
        const double y = top + static_cast<double>(i) * layout.lineHeight + (layout.lineHeight - height) / 2;
        drawn.push_back(Rect(x, y, drawnWidth * squeeze, height));
        // Every non-empty line takes an index, whether it is painted, omitted or substituted. This
        // keeps substitutes and observer indices aligned.
        const std::size_t index = canvas_->linesDrawn++;
        if (canvas_->textObserver) {
            observeLine(index, line, colorAt(line.start, 0), Rect(x, y, width, height));
        }
        // Omitted lines are still measured, counted, returned and observed, but not painted.
        if (canvas_->textMode == TextMode::Omit) {
            continue;
        }
        // Lines past the end of the substitutes list keep their own colours.
        if (canvas_->textMode == TextMode::Substitute && index < canvas_->substitutes.size()) {
            const Color substitute = canvas_->substitutes[index];
            pango_layout_set_attributes(
                pangoLayout.get(),
                colorAttributes(line, [&](std::size_t, std::size_t) { return substitute; }).get());
        }
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Only the x axis is scaled, so a narrowed line keeps its height.
        cairo_scale(cr, squeeze, 1.0);
        cairo_move_to(cr, 0, 0);
        // The attributes carry the colours; the source only matters for the alpha.
        setColor(cr, Color::black());
        pango_cairo_show_layout(cr, pangoLayout.get());
        cairo_restore(cr);
    }
    return drawn;
}

// Clips the line's box to the current clip in user space, converts the corners to device pixels
// and rounds outward. It then clamps to the surface. A line wholly clipped, or off the surface, is
// not reported.
void Painter::observeLine(std::size_t index, const TextLine& line, const Color& color, const Rect& box) {
    cairo_t* cr = canvas_->cr.get();
    double clipLeft = 0;
    double clipTop = 0;
    double clipRight = 0;
    double clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    double left = std::max(box.x(), clipLeft);
    double top = std::max(box.y(), clipTop);
    double right = std::min(box.x() + box.width(), clipRight);
    double bottom = std::min(box.y() + box.height(), clipBottom);
    if (right <= left || bottom <= top) {
        return;
    }
    cairo_user_to_device(cr, &left, &top);
    cairo_user_to_device(cr, &right, &bottom);
    left = std::max(0.0, std::floor(left));
    top = std::max(0.0, std::floor(top));
    right = std::min(static_cast<double>(width()), std::ceil(right));
    bottom = std::min(static_cast<double>(height()), std::ceil(bottom));
    if (right <= left || bottom <= top) {
        return;
    }
    canvas_->textObserver(DrawnLine{index, line.text, color, Rect(left, top, right - left, bottom - top)});
}

// Uses the same sequence rule as colorAttributes, so character indices agree. For example, "aé"
// counts 2.
std::size_t Painter::characterCount(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(sequenceLength(text));
        ++count;
    }
    return count;
}

// Lays the text out at 16 points on a throwaway 1x1 surface. It returns the family of the font
// pango chose for the first run, which can differ from kFontFamily when pango falls back to
// another font. Returns empty when there are no runs or no family name.
std::string Painter::resolvedFontFamily(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    ContextPtr cr(cairo_create(surface.get()));
    PangoContextPtr pango = makePangoContext(cr.get());
    LayoutPtr layout(pango_layout_new(pango.get()));
    const FontDescriptionPtr description = describeFont(Font::systemFont(16));
    pango_layout_set_font_description(layout.get(), description.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    std::string family;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
    if (line && line->runs) {
        const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
        FontDescriptionPtr used(pango_font_describe(run->item->analysis.font));
        if (const char* name = pango_font_description_get_family(used.get())) {
            family = name;
        }
    }
    return family;
}

}  // namespace platform
