#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/View.h"

namespace platform {
class ImageView;
}

namespace marlevo {

// A score of 0 to 10 as a row of stars: every 2 points a full star ("star"), an odd point a half
// star ("star_1"), the rest empty ("star_2"). Each star is 7 x 7 points, 9 points apart; five take
// 43 points. The console shows the stars as one word, e.g. "★★★½☆".
class AppStarsView : public platform::View {
public:
    static constexpr char kFullStar[] = "star";
    static constexpr char kHalfStar[] = "star_1";
    static constexpr char kEmptyStar[] = "star_2";

    // Five stars.
    explicit AppStarsView(platform::Rect frame = {});
    AppStarsView(platform::Rect frame, std::int64_t numberOfStars);

    std::int64_t numberOfStars() const { return numberOfStars_; }
    // The star image views, left to right.
    const std::vector<std::shared_ptr<platform::ImageView>>& starsViewArr() const { return starsViewArr_; }

    // The text's integer value as the score; an empty or non-numeric text is 0.
    void countOfCommentWithString(std::string_view score);
    // A score from 0 to 10; one outside that range leaves the stars as they are.
    void countOfCommentWithInteger(std::int64_t score);
    // Star i shows the i-th image name, for as many names as given.
    void resetStarStatusWithRanting(const std::vector<std::string>& names);

    void describeOnScreen(platform::ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;

private:
    void initStarsView();
    // The stars as the console shows them.
    std::string shownStars() const;

    std::int64_t numberOfStars_;
    std::vector<std::shared_ptr<platform::ImageView>> starsViewArr_;
};

}  // namespace marlevo
