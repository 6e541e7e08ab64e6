#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "src/UI/Base/BannerCarouselView.h"

namespace marlevo {

class AdDATAS;
class HomeListDATAS;

// Advertisements as the banner strip of the Home, News and Apps tabs shows them, and what a tap
// on one opens.
class AdBannerItems {
public:
    // The strip's frame at the top of a tab's list.
    static constexpr platform::Rect kStripFrame{0, 0, 320, 170};

    // The looped item list: for n >= 2 shown ads a copy of the last, the n ads, a copy of the
    // first; one ad alone; none for none. Ads without an object id are not shown. Each item
    // carries the ad as its adData, the ad's "SRC" as its image, "title<i>" as its title.
    static BannerCarouselView::Items loopedItems(const std::vector<std::shared_ptr<AdDATAS>>& ads);
    // A new automatically advancing strip over the ads at kStripFrame.
    static std::shared_ptr<BannerCarouselView> strip(const std::vector<std::shared_ptr<AdDATAS>>& ads,
                                                     std::weak_ptr<BannerCarouselViewDelegate> delegate);
    // The article a tap on the ad opens: a record holding only the ad's object id, when the ad's
    // "ACTION_TYPE" reads 0 (absent or not a number reads 0) and it has an object id; else none.
    static std::shared_ptr<HomeListDATAS> articleForAd(const AdDATAS* ad);
};

}  // namespace marlevo
