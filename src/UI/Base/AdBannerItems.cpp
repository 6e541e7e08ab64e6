/*
 * Builds the item list for the advertisement banner strip and maps a tapped ad to the article it
 * opens. loopedItems drops ads without an object id, then wraps the rest with a copy of the last
 * ad in front and of the first behind, for the carousel to loop over. strip hands that list to
 * BannerCarouselView::create, and articleForAd answers a tap.
 */
#include "src/UI/Base/AdBannerItems.h"

#include <string>

#include "platform/foundation/Value.h"
#include "src/Core/Model/AdDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"

namespace marlevo {

namespace {

constexpr char kTitleFormat[] = "title";

bool hasObjectId(const AdDATAS& ad) {
    const auto id = ad.oBJID();
    // An absent id and an empty one both count as missing.
    return id && !id->empty();
}

std::shared_ptr<BannerCarouselItem> itemFor(const std::shared_ptr<AdDATAS>& ad, std::size_t titleIndex,
                                            long tag) {
    const platform::Value title = platform::Value::dictionary(
        {{BannerCarouselItem::kTitleKey, std::string(kTitleFormat) + std::to_string(titleIndex)}});
    auto item = std::make_shared<BannerCarouselItem>(title, tag);
    item->setImage(ad->sRC().value_or(""));
    item->setAdData(ad);
    return item;
}

}  // namespace

BannerCarouselView::Items AdBannerItems::loopedItems(const std::vector<std::shared_ptr<AdDATAS>>& ads) {
    std::vector<std::shared_ptr<AdDATAS>> shown;
    for (const auto& ad : ads) {
        if (ad && hasObjectId(*ad)) {
            shown.push_back(ad);
        }
    }
    const std::size_t n = shown.size();
    BannerCarouselView::Items items;
    // Ads A, B, C give C (tag -1, "title2"), A (0), B (1), C (2) and A (tag 3, "title0"); each
    // copy keeps the title index of the ad it repeats.
    items.reserve(n + 2);
    if (n >= 2) {
        items.push_back(itemFor(shown[n - 1], n - 1, -1));
    }
    for (std::size_t i = 0; i < n; ++i) {
        items.push_back(itemFor(shown[i], i, static_cast<long>(i)));
    }
    if (n >= 2) {
        items.push_back(itemFor(shown[0], 0, static_cast<long>(n)));
    }
    return items;
}

std::shared_ptr<BannerCarouselView> AdBannerItems::strip(const std::vector<std::shared_ptr<AdDATAS>>& ads,
                                                         std::weak_ptr<BannerCarouselViewDelegate> delegate) {
    return BannerCarouselView::create(kStripFrame, std::move(delegate), loopedItems(ads), true);
}

std::shared_ptr<HomeListDATAS> AdBannerItems::articleForAd(const AdDATAS* ad) {
    if (ad == nullptr || !hasObjectId(*ad)) {
        return nullptr;
    }
    // Any other action type opens no article.
    if (platform::Value(ad->aCTIONTYPE().value_or("")).integerValue() != 0) {
        return nullptr;
    }
    auto article = std::make_shared<HomeListDATAS>();
    article->setIDProperty(ad->oBJID());
    return article;
}

}  // namespace marlevo
