/*
 * Installs an app-wide alpha rule for image views. The rule refuses to hide what looks like a
 * scroll indicator while the scroll view's content overflows it. The two helpers test the vertical
 * case and the horizontal case.
 */
#include "src/UI/Base/ImageViewForScrollView.h"

#include "platform/ui/ScrollView.h"

namespace marlevo {

namespace {

bool keepsVerticalIndicator(const platform::ImageView& view, const platform::ScrollView& scrollView) {
    const platform::Rect frame = view.frame();
    return scrollView.tag() == ImageViewForScrollView::kVerticalIndicatorTag &&
           view.autoresizingMask() == platform::AutoresizingFlexibleLeftMargin &&
           frame.width() < ImageViewForScrollView::kIndicatorMaximumThickness &&
           frame.height() > frame.width() && scrollView.frame().height() < scrollView.contentSize().height;
}

bool keepsHorizontalIndicator(const platform::ImageView& view, const platform::ScrollView& scrollView) {
    const platform::Rect frame = view.frame();
    return scrollView.tag() == ImageViewForScrollView::kHorizontalIndicatorTag &&
           view.autoresizingMask() == platform::AutoresizingFlexibleTopMargin &&
           frame.height() < ImageViewForScrollView::kIndicatorMaximumThickness &&
           frame.width() > frame.height() && scrollView.frame().width() < scrollView.contentSize().width;
}

}  // namespace

void ImageViewForScrollView::install() {
    platform::ImageView::setAlphaRule(&ImageViewForScrollView::allowsAlpha);
}

bool ImageViewForScrollView::allowsAlpha(const platform::ImageView& view, double newAlpha) {
    const auto* scrollView = dynamic_cast<const platform::ScrollView*>(view.superview());
    // Only a request for alpha 0 on a child of a scroll view is checked; any other alpha or parent
    // goes ahead.
    if (newAlpha != 0 || scrollView == nullptr) {
        return true;
    }
    // Example: an image view 7 wide and 100 tall, with mask flexible left margin, in an untagged
    // scroll view 400 high with content 900 high, is refused.
    return !keepsVerticalIndicator(view, *scrollView) && !keepsHorizontalIndicator(view, *scrollView);
}

}  // namespace marlevo
