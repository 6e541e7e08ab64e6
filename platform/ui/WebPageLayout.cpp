/*
 * Lays out a tree of HTML boxes as a flat list of items to draw (background fills, pictures and
 * text blocks) and a list of link rectangles, top to bottom within a given width. The constructor
 * picks the canvas colour, then placeBlock walks the blocks recursively while carrying a running
 * y, passing text boxes to placeText and flowing pictures left to right in rows that wrap. Placing
 * stops once the running y passes the visible height, and the page height is clamped to that
 * height. linkAt hit-tests the stored link rectangles, and steps_ counts the work done in
 * placeText's loops.
 */
#include "platform/ui/WebPageLayout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace platform {

namespace {

// The size given to a picture whose own size is unknown; its 120/160 ratio also fills in a missing
// side.
constexpr Size kUnknownPictureSize{160, 120};

// Bytes of the UTF-8 character that starts the text (1 for a byte that starts none).
std::size_t pageCharacterLength(std::string_view text) {
    // The text must not be empty. A lead byte of 0xC3 gives 0xC3 >> 5 = 6, so 2 bytes; a
    // continuation byte counts as 1, and the result never runs past the text's end.
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 1;
    return std::min(length, text.size());
}

// NaN and both infinities become 0.
double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

}  // namespace

WebPageLayout::WebPageLayout(const HtmlBox& root, double width, double visibleHeight,
                             const PictureSize& pictureSize)
    : pictureSizeOf_(pictureSize), visibleHeight_(visibleHeight) {
    // The html element's background, else the body's, covers the whole page.
    const HtmlBox* box = &root;
    // At most two levels are looked at: the root's first block child, then that block's first
    // block child, stopping at the first with a background.
    for (int depth = 0; depth < 2 && !canvasColor_; ++depth) {
        const auto child = std::find_if(box->children.begin(), box->children.end(),
                                        [](const HtmlBox& b) { return b.kind == HtmlBox::Kind::Block; });
        if (child == box->children.end()) {
            break;
        }
        box = &*child;
        canvasColor_ = box->style.background;
    }
    double y = 0;
    // A negative or non-finite width lays out at 0.
    placeBlock(root, 0, y, std::max(0.0, finiteOrZero(width)));
    // The height is the final y kept within 0 and the visible height; a NaN y gives 0.
    height_ = std::isnan(y) ? 0 : std::clamp(y, 0.0, std::max(0.0, finiteOrZero(visibleHeight)));
}

// Areas are checked in the order placed, so with overlaps the earliest wins; 0 means no link at
// the point.
std::size_t WebPageLayout::linkAt(Point point) const {
    for (const LinkArea& area : links_) {
        if (area.rect.contains(point)) {
            return area.link;
        }
    }
    return 0;
}

Size WebPageLayout::pictureSize(const HtmlBox& box, double width) const {
    const std::optional<Size> own = box.imageUrl.empty() ? std::nullopt : pictureSizeOf_(box.imageUrl);
    double w = box.imageWidth.resolve(width);
    // A percentage height counts as unset.
    double h = box.imageHeight.percent ? 0 : box.imageHeight.value;
    const bool ownKnown = own && own->width > 0 && own->height > 0;
    const double ratio =
        ownKnown ? own->height / own->width : kUnknownPictureSize.height / kUnknownPictureSize.width;
    // Example: no size set, own size 400×300, width 200: w = 400, h = 300, then the fit below
    // gives 200×150. With only a width of 80 and no own size, h = 80 × 120/160 = 60.
    if (w <= 0 && h <= 0) {
        w = ownKnown ? own->width : kUnknownPictureSize.width;
        h = ownKnown ? own->height : kUnknownPictureSize.height;
    } else if (w <= 0) {
        w = h / ratio;
    } else if (h <= 0) {
        h = w * ratio;
    }
    if (w > width && w > 0) {
        h *= width / w;
        w = width;
    }
    // The height is also capped at kMaxPictureHeight, without narrowing the width.
    return Size(finiteOrZero(w), std::clamp(finiteOrZero(h), 0.0, kMaxPictureHeight));
}

void WebPageLayout::placeBlock(const HtmlBox& box, double x, double& y, double width) {
    const HtmlBoxStyle& style = box.style;
    // Margins and padding, percentages included, resolve against the containing width passed in.
    const EdgeInsets margin{style.margin.top.resolve(width), style.margin.left.resolve(width),
                            style.margin.bottom.resolve(width), style.margin.right.resolve(width)};
    const EdgeInsets padding{style.padding.top.resolve(width), style.padding.left.resolve(width),
                             style.padding.bottom.resolve(width), style.padding.right.resolve(width)};
    y += margin.top;
    const double boxX = x + margin.left;
    const double boxWidth = std::max(0.0, width - margin.left - margin.right);
    const double top = y;
    std::optional<std::size_t> fill;
    if (style.background) {
        // The fill is pushed before the children so it is drawn below them; its height is set once
        // the content has been placed.
        fill = items_.size();
        items_.push_back(Item{Item::Kind::Fill, Rect(boxX, top, boxWidth, 0), *style.background, 0, {}});
    }
    const double contentX = boxX + padding.left;
    const double contentWidth = std::max(0.0, boxWidth - padding.left - padding.right);
    double cy = top + padding.top;
    // The row of pictures being filled.
    double rowX = contentX;
    double rowHeight = 0;
    // Ends the row of pictures, moving cy down by its tallest picture with vertical margins.
    const auto endRow = [&] {
        cy += rowHeight;
        rowX = contentX;
        rowHeight = 0;
    };
    for (const HtmlBox& child : box.children) {
        // Children that start below the visible height are not placed, yet the block still adds
        // its bottom padding and margin.
        if (cy > visibleHeight_) {
            break;
        }
        // Any child that is not a picture closes the row, so blocks and text start below the
        // pictures before them.
        if (child.kind != HtmlBox::Kind::Image) {
            endRow();
        }
        switch (child.kind) {
            case HtmlBox::Kind::Block:
                placeBlock(child, contentX, cy, contentWidth);
                break;
            case HtmlBox::Kind::Text: {
                double height = 0;
                placeText(child, contentX, cy, contentWidth, height);
                cy += height;
                break;
            }
            case HtmlBox::Kind::Image: {
                const HtmlEdges& m = child.style.margin;
                const double left = m.left.resolve(contentWidth);
                const double right = m.right.resolve(contentWidth);
                const double above = m.top.resolve(contentWidth);
                const double below = m.bottom.resolve(contentWidth);
                const Size size = pictureSize(child, std::max(0.0, contentWidth - left - right));
                // A picture wraps only when the row already has one. Example: content from x 0 to
                // 300, rowX 200, a 120-wide picture with no margins: 320 > 300.5, so a new row
                // starts. The 0.5 absorbs rounding.
                if (rowX > contentX && rowX + left + size.width > contentX + contentWidth + 0.5) {
                    endRow();
                }
                const Rect rect(rowX + left, cy + above, size.width, size.height);
                items_.push_back(Item{Item::Kind::Picture, rect, Color(), 0, child.imageUrl});
                if (child.link != 0) {
                    links_.push_back(LinkArea{rect, child.link});
                }
                rowX += left + size.width + right;
                // Vertical margins of pictures in a row add to the row's height and do not
                // collapse.
                rowHeight = std::max(rowHeight, above + size.height + below);
                break;
            }
        }
    }
    endRow();
    cy += padding.bottom;
    if (fill) {
        // The fill spans the padding and content, not the margins.
        items_[*fill].rect.size.height = cy - top;
    }
    y = cy + margin.bottom;
}

void WebPageLayout::placeText(const HtmlBox& box, double x, double y, double width, double& height) {
    const Font font =
        box.style.bold ? Font::boldSystemFont(box.style.fontSize) : Font::systemFont(box.style.fontSize);
    // Lines are word-wrapped to the width; per-line colours are added below.
    Text text{TextMetrics::layoutLines(box.text, font, Size(width, 0), LineBreak::WordWrap), font, {}};
    height = text.layout.size.height;
    const std::string_view source = box.text;
    // The stretches are in the order of the text and do not overlap, and so are the lines: each
    // line takes up the stretches where the line before left them.
    const std::vector<HtmlSpan>& spans = box.spans;
    // Both cursors only move forward, because stretches and lines are in text order, so the work
    // grows with characters plus stretches, not their product.
    std::size_t colouring = 0;    // the first stretch not ended before the character coloured
    std::size_t firstOnLine = 0;  // the first stretch not ended before the line
    for (std::size_t i = 0; i < text.layout.lines.size(); ++i) {
        const TextLine& line = text.layout.lines[i];
        const double lineTop = y + static_cast<double>(i) * text.layout.lineHeight;
        // lineEnd is kept within the source in case a line's text runs past it.
        const std::size_t lineEnd = std::min(source.size(), line.start + line.text.size());
        // Each character's colour, from the stretch it belongs to.
        std::vector<Color> colors;
        // Stepping by whole UTF-8 characters gives one colour per character, not per byte.
        for (std::size_t at = line.start; at < lineEnd; at += pageCharacterLength(source.substr(at))) {
            while (colouring < spans.size() && spans[colouring].end <= at) {
                ++colouring;
                ++steps_;
            }
            // A character before the next stretch's start, or after every stretch, takes the box's
            // own colour.
            const bool inSpan = colouring < spans.size() && spans[colouring].start <= at;
            colors.push_back(inSpan ? spans[colouring].color : box.style.color);
            ++steps_;
        }
        text.colors.push_back(std::move(colors));
        // Backgrounds and links of the stretches on this line, measured from the line's start on.
        while (firstOnLine < spans.size() && spans[firstOnLine].end <= line.start) {
            ++firstOnLine;
            ++steps_;
        }
        // Widths are measured on from the end of the last measured stretch, so each line's text is
        // measured once, left to right.
        std::size_t measured = line.start;
        double measuredWidth = 0;
        for (std::size_t k = firstOnLine; k < spans.size() && spans[k].start < lineEnd; ++k) {
            ++steps_;
            const HtmlSpan& span = spans[k];
            const std::size_t start = std::max(span.start, line.start);
            const std::size_t end = std::min(span.end, lineEnd);
            // A stretch with no background and no link is skipped without moving the measuring
            // point.
            if (start >= end || (!span.background && span.link == 0)) {
                continue;
            }
            const double from =
                measuredWidth + TextMetrics::lineWidth(source.substr(measured, start - measured), font);
            const double to = from + TextMetrics::lineWidth(source.substr(start, end - start), font);
            measured = end;
            measuredWidth = to;
            // The rectangle is the stretch's width on this line and the full line height.
            const Rect rect(x + from, lineTop, to - from, text.layout.lineHeight);
            if (span.background) {
                items_.push_back(Item{Item::Kind::Fill, rect, *span.background, 0, {}});
            }
            if (span.link != 0) {
                links_.push_back(LinkArea{rect, span.link});
            }
        }
    }
    // The text item stores the index texts_ will give the text pushed next.
    items_.push_back(Item{Item::Kind::Text, Rect(x, y, width, height), Color(), texts_.size(), {}});
    texts_.push_back(std::move(text));
}

}  // namespace platform
