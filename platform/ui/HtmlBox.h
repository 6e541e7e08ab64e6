#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"

namespace platform {

// A length of a style: points, or a percentage of the width of the box that holds it, or (as a
// style sheet declares it, before the box's font size is known) ems.
struct HtmlLength {
    double value = 0;
    bool percent = false;
    bool em = false;

    double resolve(double containerWidth) const { return percent ? containerWidth * value / 100 : value; }
    bool operator==(const HtmlLength&) const = default;
};

struct HtmlEdges {
    HtmlLength top;
    HtmlLength right;
    HtmlLength bottom;
    HtmlLength left;
    bool operator==(const HtmlEdges&) const = default;
};

// The style of a box as the page's style sheet, the element's style attribute and inheritance
// make it.
struct HtmlBoxStyle {
    Color color = Color::fromBytes(20, 20, 20);
    std::optional<Color> background;
    double fontSize = 14;
    bool bold = false;
    HtmlEdges margin;
    HtmlEdges padding;
};

// A stretch of a text box's text (bytes start to end) drawn in a colour, on a background, and
// belonging to link number `link` of the page (from 1; 0 for none).
struct HtmlSpan {
    std::size_t start = 0;
    std::size_t end = 0;
    Color color;
    std::optional<Color> background;
    std::size_t link = 0;
};

// What the web view draws of a page: blocks holding blocks, text and pictures, each with its style.
// A text box is one run of text in its block's font, its stretches coloured each; a picture box
// shows the picture at an http or https address (empty for any other: a placeholder only), of the
// width and height its element asks for (0: its own).
struct HtmlBox {
    enum class Kind { Block, Text, Image };

    Kind kind = Kind::Block;
    HtmlBoxStyle style;
    std::vector<HtmlBox> children;
    std::string text;
    std::vector<HtmlSpan> spans;
    std::string imageUrl;
    HtmlLength imageWidth;
    HtmlLength imageHeight;
    std::size_t link = 0;
};

}  // namespace platform
