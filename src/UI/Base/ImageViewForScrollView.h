#pragma once

#include "platform/ui/ImageView.h"

namespace marlevo {

// The app's rule for the alpha of every image view: scroll indicators stay visible while the
// content overflows. A request to set alpha 0 is refused in two cases, and goes ahead in every
// other:
//
// - vertical indicator: the superview is a scroll view with tag 0; the image view's autoresizing
//   mask is exactly the flexible left margin; it is narrower than 10 points and taller than wide;
//   the scroll view's frame is less high than its content;
// - horizontal indicator: the superview is a scroll view with tag kHorizontalIndicatorTag; the
//   mask is exactly the flexible top margin; it is lower than 10 points and wider than tall; the
//   scroll view's frame is less wide than its content.
//
// So the vertical indicator of an untagged scroll view whose content is taller than the view
// stays after scrolling instead of fading out.
class ImageViewForScrollView {
public:
    static constexpr int kVerticalIndicatorTag = 0;
    static constexpr int kHorizontalIndicatorTag = 836914;
    static constexpr double kIndicatorMaximumThickness = 10;

    // Installs the rule for the app's image views; the start-up calls it once.
    static void install();
    // Whether setting the image view's alpha to newAlpha goes ahead.
    static bool allowsAlpha(const platform::ImageView& view, double newAlpha);
};

}  // namespace marlevo
