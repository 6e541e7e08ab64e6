#include "platform/ui/Renderer.h"

#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/Painter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// Draws the view with its origin (its bounds' top-left corner) at the painter's origin, then its
// subviews offset by their frames and by the view's bounds origin, so a scrolled view shows its
// content moved.
void drawTree(const View& view, Painter& painter) {
    if (view.isHidden() || view.alpha() <= 0) {
        return;
    }
    const Rect box(Point{}, view.bounds().size);
    const Layer& layer = view.layer();
    painter.save();
    const bool grouped = view.alpha() < 1;
    if (grouped) {
        painter.beginGroup();
    }
    view.drawBackground(painter);
    if (view.clipsToBounds() || layer.masksToBounds) {
        painter.clipToRoundedRect(box, layer.cornerRadius);
    }
    view.draw(painter);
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

// Over a window one of whose fields is first responder, the keyboard across the bottom of the
// screen, on top of everything the window holds.
void drawKeyboardOver(const View& view, Painter& painter) {
    const auto* window = dynamic_cast<const Window*>(&view);
    if (window == nullptr || !AppEnvironment::exists() ||
        Keyboard::current().firstResponderInWindowOf(*window) == nullptr) {
        return;
    }
    const Rect onScreen = Keyboard::frame();
    const Point origin = window->frame().origin;
    const auto keyboard = View::make<KeyboardView>(
        Rect(onScreen.x() - origin.x, onScreen.y() - origin.y, onScreen.width(), onScreen.height()));
    painter.save();
    painter.translate(keyboard->frame().x(), keyboard->frame().y());
    drawTree(*keyboard, painter);
    painter.restore();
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

    Painter painter(report.width, report.height, scale);
    drawTree(view, painter);
    drawKeyboardOver(view, painter);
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
    return Painter::resolvedFontFamily(text);
}

}  // namespace platform
