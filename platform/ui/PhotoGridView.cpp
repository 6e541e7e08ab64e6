/*
 * A scroll view that lays photo thumbnails in a grid kColumns wide. setPhotos replaces every
 * thumbnail subview, shows or hides the empty label and asks for layout. layoutSubviews then sizes
 * the thumbnails from the current width and sets the content height so that scrolling reaches the
 * last row.
 */
#include "platform/ui/PhotoGridView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Label.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/PhotoThumbnail.h"

namespace platform {

PhotoGridView::PhotoGridView(Rect frame) : ScrollView(frame), emptyLabel_(View::make<Label>()) {
    setBackgroundColor(Color::white());
    setBounces(true);
    emptyLabel_->setText(kEmptyText);
    emptyLabel_->setFont(Font::systemFont(17));
    emptyLabel_->setTextColor(Color(0.45, 0.45, 0.45));
    emptyLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(emptyLabel_);
}

PhotoGridView::~PhotoGridView() = default;

void PhotoGridView::setPhotos(const std::vector<std::filesystem::path>& files) {
    // The old thumbnails are taken out of the view before the list is cleared, so they do not
    // linger as subviews.
    for (const auto& thumbnail : thumbnails_) {
        thumbnail->removeFromSuperview();
    }
    thumbnails_.clear();
    for (const std::filesystem::path& file : files) {
        // Each file is read here, one after another, as the list is built.
        auto thumbnail = View::make<PhotoThumbnail>(file, PhotoLibrary::readPhoto(file).picture);
        addSubview(thumbnail);
        thumbnails_.push_back(std::move(thumbnail));
    }
    // The label shows only when no thumbnail exists.
    emptyLabel_->setHidden(!thumbnails_.empty());
    setNeedsLayout();
}

double PhotoGridView::thumbnailSide() const {
    // At width 320, (320 - 3*2)/4 gives 78.5; widths under 6 clamp to 0.
    return std::max(0.0, (bounds().width() - (kColumns - 1) * kSpacing) / kColumns);
}

void PhotoGridView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const double side = thumbnailSide();
    for (std::size_t i = 0; i < thumbnails_.size(); ++i) {
        const std::size_t rowIndex = i / kColumns;
        const double column = static_cast<double>(i % kColumns);
        // Columns start at x 0 with no outer margin, and rows start kSpacing down; at side 78.5,
        // index 5 lands at row 1, column 1, so x 80.5, y 82.5.
        const double row = static_cast<double>(rowIndex);
        thumbnails_[i]->setFrame(
            Rect(column * (side + kSpacing), kSpacing + row * (side + kSpacing), side, side));
    }
    // Rows round up: 5 thumbnails make 2 rows, giving a content height of 2 + 2*80.5 = 163. An
    // empty album gives a height of 0.
    const double rows = std::ceil(static_cast<double>(thumbnails_.size()) / kColumns);
    setContentSize(Size{bounds().width(), rows > 0 ? kSpacing + rows * (side + kSpacing) : 0});
    // The label sits at the top, at most 120 points tall.
    emptyLabel_->setFrame(Rect(0, 0, bounds().width(), std::min(bounds().height(), 120.0)));
}

}  // namespace platform
