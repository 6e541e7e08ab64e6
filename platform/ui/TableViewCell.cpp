/*
 * Lays out and draws one table row. The cell owns a content view that follows its size, and it
 * creates the image view, text label and detail label inside that view lazily, on first access,
 * each creation asking for layout. layoutSubviews narrows the content view for an accessory,
 * places the image, then frames the labels by style from their fitted sizes. draw paints the
 * separator when the direct superview is a table with single-line separators, then the disclosure
 * chevron. acceptTap climbs the superview chain until some ancestor selects the cell's row.
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/Picture.h"
#include "platform/ui/TableView.h"

namespace platform {

namespace {

// The room an accessory takes at the right end of the cell.
constexpr double kAccessoryWidth = 33;
// Between the content's edges and the image and texts, and between the image and the texts.
constexpr double kCellMargin = 15;
// Used for the text label in every style, and for the detail label outside Subtitle.
constexpr double kTextSize = 17;
constexpr double kSubtitleDetailSize = 12;
// Applied to the detail label only outside Subtitle; a Subtitle detail keeps the label's own
// colour.
const Color kDetailGrey = Color::fromBytes(142, 142, 147);
// The disclosure indicator: a chevron this wide and high, its right end kCellMargin from the cell's.
constexpr double kChevronWidth = 8;
constexpr double kChevronHeight = 13;
constexpr double kChevronLine = 2;
const Color kChevronGrey = Color::fromBytes(199, 199, 204);
// The line under each row of a table with single-line separators, from kCellMargin to the right
// end, one pixel of the 2x display high, unless the table gives its own colour.
const Color kSeparatorGrey = Color::fromBytes(200, 199, 204);
constexpr double kSeparatorHeight = 0.5;

}  // namespace

// The content view starts at the default 320x44 frame and resizes with the cell.
TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(kDefaultFrame),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(View::make(Rect(0, 0, kDefaultFrame.width(), kDefaultFrame.height()))) {
    // With no accessory, layoutSubviews never sets the content view's frame, so this mask alone
    // keeps it matching the cell.
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

// Only records the flags; no layout or redraw is requested.
void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    lastSelectionAnimated_ = animated;
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
    highlighted_ = highlighted;
}

// Leaves labels, image and accessory as they were, so whoever reuses the cell must reset them.
void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
}

// For example, identifier "Cell" and selected gives: reuse "Cell" selected. With neither, the
// result is an empty string.
std::string TableViewCell::descriptionDetails() const {
    std::string out;
    if (!reuseIdentifier_.empty()) {
        out += "reuse \"" + reuseIdentifier_ + "\"";
    }
    if (selected_) {
        out += out.empty() ? "selected" : " selected";
    }
    return out;
}

std::optional<TapResult> TableViewCell::acceptTap() {
    // The nearest ancestor that returns a result decides, so an inner table wins over an outer
    // one.
    for (View* view = superview(); view != nullptr; view = view->superview()) {
        if (auto result = view->selectRowOfCell(*this)) {
            return result;
        }
    }
    return TapResult{false, "the cell hit shows no row of a table"};
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
    accessoryType_ = type;
    // The accessory changes the content view's width, so the labels need new frames.
    setNeedsLayout();
}

const std::shared_ptr<Label>& TableViewCell::textLabel() {
    // Returns a reference to the member, which stays valid for the cell's life once made.
    if (!textLabel_) {
        textLabel_ = View::make<Label>();
        textLabel_->setFont(Font::systemFont(kTextSize));
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

const std::shared_ptr<Label>& TableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = View::make<Label>();
        // The style is fixed at construction, so the font and colour are chosen once, here.
        if (style_ == TableViewCellStyle::Subtitle) {
            detailTextLabel_->setFont(Font::systemFont(kSubtitleDetailSize));
        } else {
            detailTextLabel_->setFont(Font::systemFont(kTextSize));
            detailTextLabel_->setTextColor(kDetailGrey);
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = View::make<ImageView>();
        // Index 0 puts the image beneath any labels already in the content view.
        contentView_->insertSubview(imageView_, 0);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::layoutSubviews() {
    const Size size = bounds().size;
    if (accessoryType_ != TableViewCellAccessoryType::None) {
        // For example, a 320-wide cell gets a 287-wide content view. The max keeps cells narrower
        // than 33 at zero.
        contentView_->setFrame(Rect(0, 0, std::max(0.0, size.width - kAccessoryWidth), size.height));
    }
    const double width = contentView_->bounds().width();
    const double height = contentView_->bounds().height();
    double textX = kCellMargin;
    if (imageView_) {
        const auto& picture = imageView_->image();
        imageView_->setHidden(!picture);
        if (picture) {
            Size image = picture->size();
            // Only shrinks, keeping the aspect ratio: a 40x60 picture in a height of 44 becomes
            // about 29.3x44. Smaller pictures keep their size.
            if (image.height > height && image.height > 0) {
                image = Size{image.width * height / image.height, height};
            }
            // For example, a 40x30 picture at height 44 goes to (15, 7), and the texts then start
            // at 70.
            imageView_->setFrame(Rect(kCellMargin, (height - image.height) / 2, image.width, image.height));
            textX = imageView_->frame().maxX() + kCellMargin;
        }
    }
    // For example, content 320 wide with textX 70 leaves 235 for the texts.
    const double textWidth = std::max(0.0, width - kCellMargin - textX);
    // The labels' own fitted sizes. A label not yet made counts as zero size, so the other one
    // still lays out.
    const Size text = textLabel_ ? textLabel_->sizeThatFits(Size{}) : Size{};
    const Size detail = detailTextLabel_ ? detailTextLabel_->sizeThatFits(Size{}) : Size{};
    Rect textFrame;
    Rect detailFrame;
    switch (style_) {
        case TableViewCellStyle::Default:
            textFrame = Rect(textX, 0, textWidth, height);
            break;
        case TableViewCellStyle::Value1:
        case TableViewCellStyle::Value2: {
            // The detail sits against the right margin and is capped to the text room. For
            // example, width 320, textX 15 and a detail 60 wide put it at x 245, and the text
            // label's width becomes min(its width, 230).
            const double detailWidth = std::min(detail.width, textWidth);
            detailFrame = Rect(width - kCellMargin - detailWidth, (height - detail.height) / 2, detailWidth,
                               detail.height);
            textFrame = Rect(textX, (height - text.height) / 2,
                             std::min(text.width, std::max(0.0, detailFrame.minX() - textX)), text.height);
            break;
        }
        case TableViewCellStyle::Subtitle: {
            // The two labels form one centred block. For example, height 44 with a 20-high text
            // and a 14-high detail gives top 5, and the detail at 25.
            const double top = (height - text.height - detail.height) / 2;
            textFrame = Rect(textX, top, textWidth, text.height);
            detailFrame = Rect(textX, top + text.height, textWidth, detail.height);
            break;
        }
    }
    // Frames are computed in every case but applied only to labels that exist.
    if (textLabel_) {
        textLabel_->setFrame(textFrame);
    }
    if (detailTextLabel_) {
        // A detail label that was asked for still exists in Default style; it is only hidden.
        detailTextLabel_->setHidden(style_ == TableViewCellStyle::Default);
        detailTextLabel_->setFrame(detailFrame);
    }
}

void TableViewCell::draw(Painter& painter) const {
    const Rect box = bounds();
    // The separator uses the cell's bounds, not the content view's, so it runs under the accessory
    // too. The width check keeps its width positive.
    if (const auto* table = dynamic_cast<const TableView*>(superview());
        table != nullptr && table->separatorStyle() == TableViewCellSeparatorStyle::SingleLine &&
        box.width() > kCellMargin) {
        // A radius of 0 makes this a plain filled rectangle.
        painter.fillRoundedRect(
            Rect(kCellMargin, box.height() - kSeparatorHeight, box.width() - kCellMargin, kSeparatorHeight),
            0, table->separatorColor().value_or(kSeparatorGrey));
    }
    // Other accessory types keep their room in layout but draw nothing here.
    if (accessoryType_ != TableViewCellAccessoryType::DisclosureIndicator) {
        return;
    }
    // For example, a 320x44 cell gives a chevron from x 297 to 305, with top 15.5 and its point at
    // (305, 22).
    const double right = box.width() - kCellMargin;
    const double left = right - kChevronWidth;
    const double top = (box.height() - kChevronHeight) / 2;
    painter.strokePolyline(
        {Point{left, top}, Point{right, top + kChevronHeight / 2}, Point{left, top + kChevronHeight}},
        kChevronLine, kChevronGrey);
}

}  // namespace platform
