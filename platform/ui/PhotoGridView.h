#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace platform {

class Label;
class PhotoThumbnail;

// The photo picker's album: square thumbnails kColumns to a row, kSpacing apart, scrolling up
// and down when there are more than the view holds; "没有照片" when the album is empty.
class PhotoGridView : public ScrollView {
public:
    static constexpr int kColumns = 4;
    static constexpr double kSpacing = 2;
    static constexpr char kEmptyText[] = "没有照片";

    explicit PhotoGridView(Rect frame = {});
    ~PhotoGridView() override;

    // One thumbnail per file, in order (an unreadable file shows the placeholder).
    void setPhotos(const std::vector<std::filesystem::path>& files);
    const std::vector<std::shared_ptr<PhotoThumbnail>>& thumbnails() const { return thumbnails_; }

    // The side of a thumbnail at the view's width.
    double thumbnailSide() const;

    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<PhotoThumbnail>> thumbnails_;
    std::shared_ptr<Label> emptyLabel_;
};

}  // namespace platform
