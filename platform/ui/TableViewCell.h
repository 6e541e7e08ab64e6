#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

class ImageView;
class Label;

// The standard cell layouts (see TableViewCell::layoutSubviews).
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };

// One row of a table. What it shows goes into contentView, which follows the cell's size (less
// the accessory's room when there is an accessory). A cell with a reuse identifier goes back to
// its table's pool when its row scrolls out, and prepareForReuse runs when the table hands it out
// again.
//
// The standard parts, an image view, a text label and a detail text label, are made in
// contentView when first asked for and laid out by the cell's style, in contentView's bounds of
// width W and height H:
//   image view: its picture's size (scaled down to H when taller), at x 15, centred
//     vertically; hidden without a picture. The texts start 15 right of a shown image, else at 15,
//     and end 15 before W.
//   Default: the text label fills the text room at full height; the detail label is not shown.
//   Value1 (and Value2): the text label on the left and the detail label, in grey, against the
//     right end, each as wide as its text and centred vertically.
//   Subtitle: the text label over the detail label (system font 12), as one block centred
//     vertically, each as wide as the text room.
// Texts are in the system font of 17 unless said otherwise. A disclosure indicator is drawn as a
// grey chevron in the accessory's room at the right end of the cell. A cell in a table with
// single-line separators draws its separator along its bottom, half a point high, from x 15 to its
// right end, in the table's separator colour (else a light grey, #c8c7cc).
class TableViewCell : public View {
public:
    static constexpr Rect kDefaultFrame{0, 0, 320, 44};

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<Label>& textLabel();
    const std::shared_ptr<Label>& detailTextLabel();
    const std::shared_ptr<ImageView>& imageView();

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type);

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    // Whether the last change of the selected flag was asked for with animation.
    bool lastSelectionAnimated() const { return lastSelectionAnimated_; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    // Called when the table hands the cell out again for another row; the base clears the
    // selected and highlighted flags. Subclasses reset what they show and call the base.
    virtual void prepareForReuse();

    void layoutSubviews() override;
    void draw(Painter& painter) const override;

    // A tap on the cell selects its row in the list it is in.
    std::optional<TapResult> acceptTap() override;

protected:
    std::string descriptionDetails() const override;

private:
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    bool selected_ = false;
    bool lastSelectionAnimated_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
