#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform {

// The cell layouts the platform offers; recorded now, used by the text labels a cell will get.
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };

// One row of a table. What it shows goes into contentView, which follows the cell's size. A
// cell with a reuse identifier goes back to its table's pool when its row scrolls out, and
// prepareForReuse runs when the table hands it out again.
class TableViewCell : public View {
public:
    static constexpr Rect kDefaultFrame{0, 0, 320, 44};

    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                           std::string reuseIdentifier = {});

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::shared_ptr<View>& contentView() const { return contentView_; }

    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle style) { selectionStyle_ = style; }
    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(TableViewCellAccessoryType type) { accessoryType_ = type; }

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

    // A tap on the cell selects its row in the list it is in.
    std::optional<TapResult> acceptTap() override;

protected:
    std::string descriptionDetails() const override;

private:
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    bool selected_ = false;
    bool lastSelectionAnimated_ = false;
    bool highlighted_ = false;
};

}  // namespace platform
