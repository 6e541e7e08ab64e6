#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
class Label;
}  // namespace platform

namespace marlevo {

class AppStarsView;

// The header of the app screen (320 x 100): the logo, the name, the stars, "N 人下载" and the
// source. It scrolls away above the page bar.
class AppDetailHeadView : public platform::View {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 100;

    static std::shared_ptr<AppDetailHeadView> create();
    explicit AppDetailHeadView(platform::Rect frame);

    const std::shared_ptr<platform::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<AppStarsView>& starView() const { return starView_; }
    const std::shared_ptr<platform::Label>& downloadsLabel() const { return downloadsLabel_; }
    const std::shared_ptr<platform::Label>& sourceLabel() const { return sourceLabel_; }

    // Shows what the detail reply gives; a field it does not carry leaves its place as it was.
    // Returns the stars ("SCORE") when the reply has them.
    std::optional<std::int64_t> applyDetail(const platform::Value& reply);

private:
    std::shared_ptr<platform::ImageView> iconView_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<AppStarsView> starView_;
    std::shared_ptr<platform::Label> downloadsLabel_;
    std::shared_ptr<platform::Label> sourceLabel_;
};

}  // namespace marlevo
