/*
 * Builds a row of star image views once, at construction, and then only swaps their images. A
 * score arrives as text or as an integer. It becomes a list of image names: one full star for
 * every 2 points, a half star for an odd point, then empty stars up to five. The names are applied
 * to the stars left to right. The console text is read back from each star's current image name,
 * so it always matches what the stars show.
 */
#include "src/UI/Base/AppStarsView.h"

#include <charconv>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenDescription.h"

namespace marlevo {

namespace {

// Also the length that countOfCommentWithInteger pads its names to. A row built with more than
// five stars keeps its extra stars' images, and a row with fewer ignores the extra names.
constexpr std::int64_t kDefaultStars = 5;
constexpr std::int64_t kScoreMax = 10;
// Star i sits at x = 9 * i. For example, the fifth star starts at 36 and ends at 43.
constexpr double kStarStep = 9;
constexpr double kStarSize = 7;

// Leading blanks and a sign, then digits; whatever follows is ignored, no digits give 0.
std::int64_t integerValue(std::string_view text) {
    // Only space, tab and newline count as leading blanks. For example, "  +7x" becomes "+7x",
    // then "7x", and parses as 7.
    const std::size_t start = text.find_first_not_of(" \t\n");
    if (start == std::string_view::npos) {
        return 0;
    }
    text.remove_prefix(start);
    // A '+' is stripped by hand because std::from_chars rejects it, while it accepts '-'. So "-3"
    // reads as -3, which countOfCommentWithInteger then turns away as out of range.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // No digits and a value too large for int64 both report an error here, and both read as 0.
    return error == std::errc() ? value : 0;
}

}  // namespace

AppStarsView::AppStarsView(platform::Rect frame) : AppStarsView(frame, kDefaultStars) {}

AppStarsView::AppStarsView(platform::Rect frame, std::int64_t numberOfStars)
    : View(frame), numberOfStars_(numberOfStars) {
    initStarsView();
}

void AppStarsView::initStarsView() {
    // Each star is tagged with its index and starts out empty.
    for (std::int64_t i = 0; i < numberOfStars_; ++i) {
        auto star = std::make_shared<platform::ImageView>(
            platform::Rect(kStarStep * static_cast<double>(i), 0, kStarSize, kStarSize));
        star->setImageNamed(kEmptyStar);
        star->setTag(static_cast<int>(i));
        addSubview(star);
        starsViewArr_.push_back(std::move(star));
    }
}

void AppStarsView::countOfCommentWithString(std::string_view score) {
    countOfCommentWithInteger(integerValue(score));
}

void AppStarsView::countOfCommentWithInteger(std::int64_t score) {
    // Worked example: a score of 7 gives 7 / 2 = 3 full stars, 7 % 2 = 1 half star and one empty
    // star, shown as "★★★½☆".
    if (score < 0 || score > kScoreMax) {
        return;
    }
    std::vector<std::string> names;
    for (std::int64_t i = 0; i < score / 2; ++i) {
        names.emplace_back(kFullStar);
    }
    if (score % 2 == 1) {
        names.emplace_back(kHalfStar);
    }
    while (static_cast<std::int64_t>(names.size()) < kDefaultStars) {
        names.emplace_back(kEmptyStar);
    }
    resetStarStatusWithRanting(names);
}

void AppStarsView::resetStarStatusWithRanting(const std::vector<std::string>& names) {
    // Stops at whichever is shorter, the names or the stars, so a mismatch never indexes past
    // either vector.
    for (std::size_t i = 0; i < names.size() && i < starsViewArr_.size(); ++i) {
        starsViewArr_[i]->setImageNamed(names[i]);
    }
}

std::string AppStarsView::shownStars() const {
    std::string shown;
    for (const auto& star : starsViewArr_) {
        const std::string name = star->imageName();
        // Any image name other than the full or half star, including one set from outside, shows
        // as an empty star.
        shown += name == kFullStar ? "★" : name == kHalfStar ? "½" : "☆";
    }
    return shown;
}

void AppStarsView::describeOnScreen(platform::ScreenDescription& screen) const {
    screen.line(shownStars());
}

void AppStarsView::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back(shownStars());
}

}  // namespace marlevo
