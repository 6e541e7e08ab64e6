#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform {
class GestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;
}  // namespace platform

namespace marlevo {

// Five stars to tap or drag over. The bar is cut into seven bands of width / 7; the stars sit in
// bands 1 to 5 ("bt_star_a" empty under "bt_star_b" full), and the full layer is uncovered up to
// the chosen star. A tap in band k gives k stars (the margins give 1 and 5); a drag acts only
// while it is over bands 1 to 5. The console shows it as "RatingBar ★★★☆☆".
class RatingBar : public platform::View {
public:
    static constexpr char kEmptyStar[] = "bt_star_a";
    static constexpr char kFullStar[] = "bt_star_b";

    explicit RatingBar(platform::Rect frame);

    // 1 to 5 once set; 0 for a new bar.
    std::int64_t starNumber() const { return starNumber_; }
    // Shows that many full stars (1 to 5); nothing changes when it is the number shown.
    void setStarNumber(std::int64_t number);

    bool enable() const { return enable_; }
    void setEnable(bool enable) { enable_ = enable; }
    double starWidth() const { return starWidth_; }
    void setStarWidth(double width) { starWidth_ = width; }
    const std::shared_ptr<platform::View>& topView() const { return topView_; }
    const std::shared_ptr<platform::View>& bottomView() const { return bottomView_; }

    // The actions of the bar's tap and drag recognisers.
    void tap(platform::GestureRecognizer& recognizer);
    void pan(platform::GestureRecognizer& recognizer);

    void describeOnScreen(platform::ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;

protected:
    void didMoveToSuperview() override;

private:
    // The band under the touch: its x in the bar over the star width, truncated toward zero.
    std::int64_t bandOf(platform::GestureRecognizer& recognizer) const;
    void uncover(std::int64_t bands);
    std::string shownStars() const;

    std::int64_t starNumber_ = 0;
    bool enable_ = false;
    double starWidth_ = 0;
    std::shared_ptr<platform::View> bottomView_;
    std::shared_ptr<platform::View> topView_;
    std::shared_ptr<platform::TapGestureRecognizer> tapRecognizer_;
    std::shared_ptr<platform::PanGestureRecognizer> panRecognizer_;
};

}  // namespace marlevo
