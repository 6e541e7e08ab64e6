#include "platform/ui/Renderer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace platform {

namespace {

// Pango at this resolution makes one point of font size one unit of user space; the scale of the
// picture is then only the cairo transformation.
constexpr double kTextDpi = 72;
constexpr const char* kSecureDot = "\u2022";

const Color kPlaceholderTextColor = Color::fromBytes(199, 199, 205);
const Color kPlaceholderFill = Color::fromBytes(229, 229, 234);
const Color kPlaceholderStroke = Color::fromBytes(199, 199, 204);
const Color kFieldBorder = Color::fromBytes(199, 199, 204);

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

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

// The length in bytes of the UTF-8 sequence at the start of text, or 1 for a byte that does not
// begin a valid sequence (counted as one character, as TextMetrics does).
std::size_t sequenceLength(std::string_view text) {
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

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    while (!text.empty()) {
        text.remove_prefix(sequenceLength(text));
        ++count;
    }
    return count;
}

void setColor(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, color.r(), color.g(), color.b(), color.a());
}

// A rectangle with rounded corners (the radius is kept within half the shorter side).
void roundedRectPath(cairo_t* cr, const Rect& rect, double radius) {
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
    cairo_arc(cr, right - r, top + r, r, -M_PI / 2, 0);
    cairo_arc(cr, right - r, bottom - r, r, 0, M_PI / 2);
    cairo_arc(cr, left + r, bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Every text is drawn in the pinned family, at the font's size (points, which are pixels at
// kTextDpi), bold when the font is.
FontDescriptionPtr describeFont(const Font& font) {
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), Renderer::kFontFamily);
    pango_font_description_set_size(description.get(),
                                    static_cast<int>(std::lround(font.size() * PANGO_SCALE)));
    pango_font_description_set_weight(description.get(),
                                      font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return description;
}

struct ByteReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    if (reader->size - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// The picture's pixels, or nullptr when they cannot be read (a fetched JPEG, a damaged file).
SurfacePtr loadPicture(const Picture& picture) {
    SurfacePtr surface;
    if (const auto& image = picture.image()) {
        if (image->format != Image::Format::Png || image->bytes.empty()) {
            return nullptr;
        }
        ByteReader reader{image->bytes.data(), image->bytes.size()};
        surface.reset(cairo_image_surface_create_from_png_stream(readBytes, &reader));
    } else if (!picture.path().empty()) {
        surface.reset(cairo_image_surface_create_from_png(picture.path().c_str()));
    } else {
        return nullptr;
    }
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        Log::warning("Renderer cannot read the pixels of image " + picture.description());
        return nullptr;
    }
    return surface;
}

class Painter {
public:
    Painter(cairo_t* cr, PangoContext* pango) : cr_(cr), pango_(pango) {}

    int unknownGlyphs() const { return unknownGlyphs_; }

    // Draws the view with its origin (its bounds' top-left corner) at the current origin.
    void drawTree(const View& view) {
        if (view.isHidden() || view.alpha() <= 0) {
            return;
        }
        const Rect box(Point{}, view.bounds().size);
        const Layer& layer = view.layer();
        cairo_save(cr_);
        const bool grouped = view.alpha() < 1;
        if (grouped) {
            cairo_push_group(cr_);
        }
        if (const auto& background = view.backgroundColor()) {
            roundedRectPath(cr_, box, layer.cornerRadius);
            setColor(cr_, *background);
            cairo_fill(cr_);
        }
        if (view.clipsToBounds() || layer.masksToBounds) {
            roundedRectPath(cr_, box, layer.cornerRadius);
            cairo_clip(cr_);
        }
        drawContent(view, box);
        cairo_save(cr_);
        cairo_translate(cr_, -view.bounds().x(), -view.bounds().y());
        for (const auto& subview : view.subviews()) {
            const Rect frame = subview->frame();
            cairo_save(cr_);
            cairo_translate(cr_, frame.x(), frame.y());
            drawTree(*subview);
            cairo_restore(cr_);
        }
        cairo_restore(cr_);
        if (layer.borderWidth > 0) {
            const double half = layer.borderWidth / 2;
            roundedRectPath(cr_, box.insetBy(half, half), layer.cornerRadius - half);
            cairo_set_line_width(cr_, layer.borderWidth);
            setColor(cr_, layer.borderColor);
            cairo_stroke(cr_);
        }
        if (grouped) {
            // Popping the group also drops this view's own clip, keeping its superviews' clips.
            cairo_pop_group_to_source(cr_);
            cairo_paint_with_alpha(cr_, view.alpha());
        }
        cairo_restore(cr_);
    }

private:
    void drawContent(const View& view, const Rect& box) {
        if (const auto* label = dynamic_cast<const Label*>(&view)) {
            drawLabel(*label, box);
        } else if (const auto* imageView = dynamic_cast<const ImageView*>(&view)) {
            drawImageView(*imageView, box);
        } else if (const auto* button = dynamic_cast<const Button*>(&view)) {
            if (auto background = button->currentBackgroundImage()) {
                drawPicture(*background, box);
            }
        } else if (const auto* field = dynamic_cast<const TextField*>(&view)) {
            drawTextField(*field, box);
        } else if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
            drawTextView(*textView, box);
        }
    }

    void drawImageView(const ImageView& view, const Rect& box) {
        if (const auto& picture = view.image()) {
            drawPicture(*picture, box);
        } else if (!view.requestedUrl().empty()) {
            drawPlaceholder(box);
        }
    }

    // Stretches the picture over the box; a placeholder when its pixels cannot be read.
    void drawPicture(const Picture& picture, const Rect& box) {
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
        const EdgeInsets caps = picture.capInsets();
        if (caps == EdgeInsets{}) {
            drawSlice(surface.get(), Rect(0, 0, width, height), box);
            return;
        }
        // A stretchable picture keeps its caps (in points) at the edges and stretches the middle;
        // caps wider than the box are squeezed to fit it.
        const double scale = picture.scale() > 0 ? picture.scale() : 1;
        const double sourceX[] = {0, caps.left * scale, width - caps.right * scale,
                                  static_cast<double>(width)};
        const double sourceY[] = {0, caps.top * scale, height - caps.bottom * scale,
                                  static_cast<double>(height)};
        const double squeezeX = std::min(1.0, box.width() / std::max(1e-9, caps.left + caps.right));
        const double squeezeY = std::min(1.0, box.height() / std::max(1e-9, caps.top + caps.bottom));
        const double targetX[] = {box.minX(), box.minX() + caps.left * squeezeX,
                                  box.maxX() - caps.right * squeezeX, box.maxX()};
        const double targetY[] = {box.minY(), box.minY() + caps.top * squeezeY,
                                  box.maxY() - caps.bottom * squeezeY, box.maxY()};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                drawSlice(surface.get(),
                          Rect(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                               sourceY[row + 1] - sourceY[row]),
                          Rect(targetX[column], targetY[row], targetX[column + 1] - targetX[column],
                               targetY[row + 1] - targetY[row]));
            }
        }
    }

    // Draws the source rectangle of the surface (pixels) stretched over the target (points).
    void drawSlice(cairo_surface_t* surface, const Rect& source, const Rect& target) {
        if (source.width() <= 0 || source.height() <= 0 || target.width() <= 0 || target.height() <= 0) {
            return;
        }
        cairo_save(cr_);
        cairo_rectangle(cr_, target.x(), target.y(), target.width(), target.height());
        cairo_clip(cr_);
        cairo_translate(cr_, target.x(), target.y());
        cairo_scale(cr_, target.width() / source.width(), target.height() / source.height());
        cairo_set_source_surface(cr_, surface, -source.x(), -source.y());
        cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
        cairo_paint(cr_);
        cairo_restore(cr_);
    }

    void drawPlaceholder(const Rect& box) {
        if (box.isEmpty()) {
            return;
        }
        cairo_save(cr_);
        cairo_rectangle(cr_, box.x(), box.y(), box.width(), box.height());
        setColor(cr_, kPlaceholderFill);
        cairo_fill(cr_);
        const double line = std::min({1.0, box.width() / 2, box.height() / 2});
        cairo_rectangle(cr_, box.x() + line / 2, box.y() + line / 2, box.width() - line, box.height() - line);
        cairo_set_line_width(cr_, line);
        setColor(cr_, kPlaceholderStroke);
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    void drawLabel(const Label& label, const Rect& box) {
        const TextLayout layout = label.textLayout();
        const double top = box.y() + (box.height() - layout.size.height) / 2;
        const std::string& text = label.text();
        drawLines(layout, label.font(), box, top, label.textAlignment(),
                  [&](std::size_t lineStart, std::size_t indexInLine) {
                      const std::size_t before =
                          characterCount(std::string_view(text).substr(0, std::min(lineStart, text.size())));
                      return label.colorOfCharacter(before + indexInLine);
                  });
    }

    void drawTextField(const TextField& field, const Rect& box) {
        switch (field.borderStyle()) {
            case TextBorderStyle::None:
                break;
            case TextBorderStyle::Line:
                strokeBorder(box, 0, Color::black());
                break;
            case TextBorderStyle::Bezel:
                strokeBorder(box, 0, kFieldBorder);
                break;
            case TextBorderStyle::RoundedRect:
                roundedRectPath(cr_, box, 5);
                setColor(cr_, Color::white());
                cairo_fill(cr_);
                strokeBorder(box, 5, kFieldBorder);
                break;
        }
        if (const auto& background = field.background()) {
            drawPicture(*background, box);
        }
        // The text sits between the side views that are shown.
        Rect textBox = box;
        if (const auto& left = field.leftView(); left && !left->isHidden()) {
            const double width = std::max(0.0, left->frame().maxX());
            textBox = textBox.inset(EdgeInsets{0, width, 0, 0});
        }
        if (const auto& right = field.rightView(); right && !right->isHidden()) {
            const double width = std::max(0.0, box.maxX() - right->frame().minX());
            textBox = textBox.inset(EdgeInsets{0, 0, 0, width});
        }
        const bool placeholder = field.text().empty();
        const std::string shown = placeholder ? field.placeholder() : displayedText(field);
        const TextLayout layout =
            TextMetrics::layoutLines(shown, field.font(), Size{}, LineBreak::WordWrap, 1);
        const double top = textBox.y() + (textBox.height() - layout.size.height) / 2;
        const Color color = placeholder ? kPlaceholderTextColor : field.textColor();
        drawLines(layout, field.font(), textBox, top, field.textAlignment(),
                  [&](std::size_t, std::size_t) { return color; });
    }

    void drawTextView(const TextView& view, const Rect& box) {
        const bool placeholder = view.text().empty();
        const std::string shown = placeholder ? view.placeholder() : displayedText(view);
        const TextLayout layout =
            TextMetrics::layoutLines(shown, view.font(), Size{box.width(), 0}, LineBreak::WordWrap);
        const Color color = placeholder ? kPlaceholderTextColor : view.textColor();
        drawLines(layout, view.font(), box, box.y(), view.textAlignment(),
                  [&](std::size_t, std::size_t) { return color; });
    }

    static std::string displayedText(const TextInput& input) {
        if (!input.isSecureTextEntry()) {
            return input.text();
        }
        std::string dots;
        for (std::size_t i = 0; i < input.textLength(); ++i) {
            dots += kSecureDot;
        }
        return dots;
    }

    void strokeBorder(const Rect& box, double radius, const Color& color) {
        roundedRectPath(cr_, box.insetBy(0.5, 0.5), radius);
        cairo_set_line_width(cr_, 1);
        setColor(cr_, color);
        cairo_stroke(cr_);
    }

    // Draws each laid-out line in the line box the measurement gave it: lines stacked from top,
    // each aligned by its measured width within the box and centred in its line height.
    // colorAt(line start byte, character index within the line) gives each character's colour.
    void drawLines(const TextLayout& layout, const Font& font, const Rect& box, double top,
                   TextAlignment alignment, const std::function<Color(std::size_t, std::size_t)>& colorAt) {
        if (layout.lines.empty()) {
            return;
        }
        const FontDescriptionPtr description = describeFont(font);
        for (std::size_t i = 0; i < layout.lines.size(); ++i) {
            const TextLine& line = layout.lines[i];
            if (line.text.empty()) {
                continue;
            }
            LayoutPtr pangoLayout(pango_layout_new(pango_));
            pango_layout_set_font_description(pangoLayout.get(), description.get());
            pango_layout_set_text(pangoLayout.get(), line.text.c_str(), static_cast<int>(line.text.size()));
            pango_layout_set_attributes(pangoLayout.get(), colorAttributes(line, colorAt).get());
            unknownGlyphs_ += pango_layout_get_unknown_glyphs_count(pangoLayout.get());

            PangoRectangle logical;
            pango_layout_get_extents(pangoLayout.get(), nullptr, &logical);
            const double height = static_cast<double>(logical.height) / PANGO_SCALE;
            double x = box.x();
            if (alignment == TextAlignment::Center) {
                x += (box.width() - line.width) / 2;
            } else if (alignment == TextAlignment::Right) {
                x += box.width() - line.width;
            }
            const double y =
                top + static_cast<double>(i) * layout.lineHeight + (layout.lineHeight - height) / 2;
            cairo_move_to(cr_, x, y);
            // The attributes carry the colours; the source only matters for the alpha.
            setColor(cr_, Color::black());
            pango_cairo_show_layout(cr_, pangoLayout.get());
        }
    }

    static AttrListPtr colorAttributes(const TextLine& line,
                                       const std::function<Color(std::size_t, std::size_t)>& colorAt) {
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

    cairo_t* cr_;
    PangoContext* pango_;
    int unknownGlyphs_ = 0;
};

// A pango context drawing at 72 dpi without hinted metrics, so text sizes do not depend on the
// picture's scale.
void configurePango(PangoContext* pango) {
    pango_cairo_context_set_resolution(pango, kTextDpi);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango, options);
    cairo_font_options_destroy(options);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> Renderer::renderToPngBytes(const View& view, double scale,
                                                                    RenderResult* result) {
    RenderResult report;
    const Size size = view.bounds().size;
    const double width = std::ceil(size.width * scale - 1e-9);
    const double height = std::ceil(size.height * scale - 1e-9);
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

    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, report.width, report.height));
    ContextPtr cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), scale, scale);
    PangoContext* pango = pango_cairo_create_context(cr.get());
    configurePango(pango);

    Painter painter(cr.get(), pango);
    painter.drawTree(view);
    report.unknownGlyphs = painter.unknownGlyphs();
    g_object_unref(pango);

    cairo_surface_flush(surface.get());
    std::vector<std::uint8_t> bytes;
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), appendBytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS) {
        Log::warning(std::string("Renderer cannot encode the PNG: ") + cairo_status_to_string(status));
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
    if (!bytes) {
        return report;
    }
    const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!Files::writeAtomically(path, data)) {
        Log::warning("Renderer cannot write the picture " + path.string());
        report.ok = false;
    }
    return report;
}

std::string Renderer::resolvedFontFamily(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    ContextPtr cr(cairo_create(surface.get()));
    PangoContext* pango = pango_cairo_create_context(cr.get());
    configurePango(pango);
    LayoutPtr layout(pango_layout_new(pango));
    g_object_unref(pango);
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
