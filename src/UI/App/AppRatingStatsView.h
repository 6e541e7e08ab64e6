#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace platform {
class GradientProgressBar;
class Label;
}  // namespace platform

namespace marlevo {

class AppStarsView;

// The statistics over the ratings page (320 x 145): the panel "统计评分" with the score, its stars
// and the number of raters, "全部评论" under it, and beside it a bar and a percentage for each
// grade from 力荐 ("SCORE5") down to 很差 ("SCORE1").
class AppRatingStatsView : public platform::View {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 145;

    static std::shared_ptr<AppRatingStatsView> create();
    explicit AppRatingStatsView(platform::Rect frame);

    const std::shared_ptr<platform::Label>& scoreLabel() const { return scoreLabel_; }
    const std::shared_ptr<platform::Label>& peopleLabel() const { return peopleLabel_; }
    const std::shared_ptr<AppStarsView>& starView() const { return starView_; }
    const std::vector<std::shared_ptr<platform::GradientProgressBar>>& gradeBars() const {
        return gradeBars_;
    }
    const std::vector<std::shared_ptr<platform::Label>>& gradeLabels() const { return gradeLabels_; }

    // Shows the statistics reply ("KVR3106"); a field it does not carry leaves its place as it was.
    void applyStatistics(const platform::Value& reply);
    void showStars(std::int64_t stars);

private:
    void build();

    std::shared_ptr<platform::Label> scoreLabel_;
    std::shared_ptr<platform::Label> peopleLabel_;
    std::shared_ptr<AppStarsView> starView_;
    std::vector<std::shared_ptr<platform::GradientProgressBar>> gradeBars_;
    std::vector<std::shared_ptr<platform::Label>> gradeLabels_;
};

}  // namespace marlevo
