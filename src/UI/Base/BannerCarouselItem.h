#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/foundation/Value.h"
#include "src/Core/Model/AdDATAS.h"

namespace marlevo {

// One banner of the strip: the address of its image and the advertisement behind it. The title
// and the tag are the caller's; the strip reads neither.
class BannerCarouselItem {
public:
    BannerCarouselItem() = default;
    BannerCarouselItem(std::string title, std::string image, long tag);
    // Takes the "title" entry of a dictionary (nothing from any other value) and the tag.
    BannerCarouselItem(const platform::Value& dict, long tag);

    static constexpr char kTitleKey[] = "title";

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // The image's URL text.
    const std::string& image() const { return image_; }
    void setImage(std::string image) { image_ = std::move(image); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::shared_ptr<AdDATAS>& adData() const { return adData_; }
    void setAdData(std::shared_ptr<AdDATAS> adData) { adData_ = std::move(adData); }

private:
    std::string title_;
    std::string image_;
    long tag_ = 0;
    std::shared_ptr<AdDATAS> adData_;
};

}  // namespace marlevo
