#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace platform {
class Button;
class ImageView;
}  // namespace platform

namespace marlevo {

// The page bar of the app screen, pinned under the navigation bar once the header has scrolled
// away: "详情" and "评价" side by side (160 points each) between two hairlines, the marker under
// the page shown.
class AppDetailPageBar : public platform::View {
public:
    static constexpr double kHeight = 40;
    static constexpr double kSegmentWidth = 160;
    static constexpr double kMarkerDuration = 0.3;

    // The bar across the width; the segments call showDetail and showRatings.
    static std::shared_ptr<AppDetailPageBar> create(double width, std::function<void()> showDetail,
                                                    std::function<void()> showRatings);
    explicit AppDetailPageBar(platform::Rect frame);
    ~AppDetailPageBar() override;

    const std::shared_ptr<platform::Button>& detailButton() const { return detailButton_; }
    const std::shared_ptr<platform::Button>& ratingsButton() const { return ratingsButton_; }
    const std::shared_ptr<platform::ImageView>& marker() const { return marker_; }

    // Selects the segment of the page and slides the marker under it.
    void showPage(bool detail);

private:
    std::shared_ptr<platform::Button> segment(double x, const char* title, std::function<void()> action);

    std::shared_ptr<platform::Button> detailButton_;
    std::shared_ptr<platform::Button> ratingsButton_;
    std::shared_ptr<platform::ImageView> marker_;
};

}  // namespace marlevo
