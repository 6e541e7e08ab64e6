#pragma once

#include <memory>

namespace marlevo {

class BannerCarouselItem;
class BannerCarouselView;

// What the banner strip tells the screen that owns it. Both methods are optional: each returns
// whether the delegate answers it, and the defaults do not.
class BannerCarouselViewDelegate {
public:
    virtual ~BannerCarouselViewDelegate() = default;

    // A single tap on a page: the item of the page in view (a looping copy carries the record of
    // the banner it copies).
    virtual bool didSelectItem(BannerCarouselView&, const std::shared_ptr<BannerCarouselItem>&) {
        return false;
    }
    // The banner in view changed while scrolling: its index among the real banners.
    virtual bool currentItem(BannerCarouselView&, int) { return false; }
};

}  // namespace marlevo
