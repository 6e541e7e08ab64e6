/*
 * Builds a section title band. The constructor sets the grey background and styles and fills one
 * label, and layoutSubviews stretches that label over the view's full height with 15 points on
 * each side.
 */
#include "platform/ui/TableViewHeaderFooterView.h"

#include <algorithm>

#include "platform/ui/Label.h"

namespace platform {

namespace {

constexpr double kHeaderMargin = 15;
constexpr double kTitleSize = 14;
const Color kBandGrey = Color::fromBytes(247, 247, 247);
const Color kTitleGrey = Color::fromBytes(109, 109, 114);

}  // namespace

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string title) : textLabel_(View::make<Label>()) {
    setBackgroundColor(kBandGrey);
    textLabel_->setFont(Font::systemFont(kTitleSize));
    textLabel_->setTextColor(kTitleGrey);
    textLabel_->setText(std::move(title));
    addSubview(textLabel_);
}

void TableViewHeaderFooterView::layoutSubviews() {
    const Size size = bounds().size;
    // For example, width 320 gives a label 290 wide at x 15; widths under 30 give zero.
    textLabel_->setFrame(Rect(kHeaderMargin, 0, std::max(0.0, size.width - 2 * kHeaderMargin), size.height));
}

}  // namespace platform
