#include "platform/ui/TableViewCell.h"

namespace platform {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(kDefaultFrame),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(View::make(Rect(0, 0, kDefaultFrame.width(), kDefaultFrame.height()))) {
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    lastSelectionAnimated_ = animated;
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
    highlighted_ = highlighted;
}

void TableViewCell::prepareForReuse() {
    selected_ = false;
    highlighted_ = false;
}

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
    for (View* view = superview(); view != nullptr; view = view->superview()) {
        if (auto result = view->selectRowOfCell(*this)) {
            return result;
        }
    }
    return TapResult{false, "the cell hit shows no row of a table"};
}

}  // namespace platform
