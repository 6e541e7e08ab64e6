/*
 * Builds banner items; the dictionary form reads only the title, leaving the image empty and the
 * ad null.
 */
#include "src/UI/Base/BannerCarouselItem.h"

#include <utility>

namespace marlevo {

BannerCarouselItem::BannerCarouselItem(std::string title, std::string image, long tag)
    : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

BannerCarouselItem::BannerCarouselItem(const platform::Value& dict, long tag) : tag_(tag) {
    if (dict.isDictionary()) {
        title_ = dict[kTitleKey].stringValue();
    }
}

}  // namespace marlevo
