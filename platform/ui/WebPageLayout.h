#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/HtmlBox.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

// The boxes of a page placed for a width: what to draw, in order, and where its links are.
//
// Blocks stack from the top, each inside its margins, its background filled behind its padding
// and content (margins add up; they do not collapse). A text box wraps within its block's width
// in its block's font, each stretch in its own colour and on its own background. Pictures stand in
// rows, side by side while they fit: at the size their element asks for, else their own size once
// loaded (else 160 × 120 points), never wider than their block (the height follows) nor higher
// than kMaxPictureHeight. Only what starts above `visibleHeight` is placed, and the page is at most
// that high.
class WebPageLayout {
public:
    static constexpr double kMaxPictureHeight = 2000;

    // A laid-out text: its lines in its font, and the colour of each character of each line.
    struct Text {
        TextLayout layout;
        Font font;
        std::vector<std::vector<Color>> colors;
    };
    // One thing to draw: a rectangle filled with the colour, a text (texts()[text]) in the
    // rectangle, or the picture at the address (a placeholder until it has come).
    struct Item {
        enum class Kind { Fill, Text, Picture };
        Kind kind = Kind::Fill;
        Rect rect;
        Color color;
        std::size_t text = 0;
        std::string url;
    };

    // The size of the picture at the address once it has come (its pixels as points).
    using PictureSize = std::function<std::optional<Size>(const std::string& url)>;

    WebPageLayout() = default;
    WebPageLayout(const HtmlBox& root, double width, double visibleHeight, const PictureSize& pictureSize);

    const std::vector<Item>& items() const { return items_; }
    // How high the page is: the bottom of its last block, with its margins.
    double height() const { return height_; }
    const std::vector<Text>& texts() const { return texts_; }
    // The number (from 1) of the link drawn at the point; 0 for none.
    std::size_t linkAt(Point point) const;
    // The colour behind the whole page: the background of its html element, else of its body.
    const std::optional<Color>& canvasColor() const { return canvasColor_; }
    // How many steps over characters and stretches of text placing the texts took (their line
    // breaking apart): a count of the layout's work, which grows with the size of the page.
    std::size_t steps() const { return steps_; }

private:
    struct LinkArea {
        Rect rect;
        std::size_t link;
    };

    // Places the block at the top of y within x and width; y ends below its bottom margin.
    void placeBlock(const HtmlBox& box, double x, double& y, double width);
    void placeText(const HtmlBox& box, double x, double y, double width, double& height);
    Size pictureSize(const HtmlBox& box, double width) const;

    PictureSize pictureSizeOf_;
    double visibleHeight_ = 0;
    double height_ = 0;
    std::vector<Item> items_;
    std::vector<Text> texts_;
    std::vector<LinkArea> links_;
    std::optional<Color> canvasColor_;
    std::size_t steps_ = 0;
};

}  // namespace platform
