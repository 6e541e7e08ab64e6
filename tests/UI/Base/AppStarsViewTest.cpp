// The five-star score: two points a full star, an odd point a half star, the rest empty; a
// score outside 0 to 10 leaves the stars as they were.

#include "src/UI/Base/AppStarsView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ScreenDescription.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

// Image names of the stars in order: star is full, star_1 half and star_2 empty, as the cases
// below use them.
std::vector<std::string> starNames(const AppStarsView& stars) {
    std::vector<std::string> names;
    for (const auto& star : stars.starsViewArr()) {
        names.push_back(star->imageName());
    }
    return names;
}

// describeInRow appends to the vector; the first entry is the star row's text, or empty if nothing
// was added.
std::string rowText(const AppStarsView& stars) {
    std::vector<std::string> texts;
    stars.describeInRow(texts);
    return texts.empty() ? std::string() : texts.front();
}

TEST(AppStarsViewTest, FiveEmptyStarsSevenPointsWideNinePointsApartWithTheirIndexAsTag) {
    testsupport::TestEnvironment environment;
    // The view's own frame does not set the stars' size: each star is 7 by 7 at x = 9 * i, so the
    // five span 0 to 43 inside a 45-wide view.
    AppStarsView stars(platform::Rect(61, 34, 45, 12));

    ASSERT_EQ(stars.numberOfStars(), 5);
    ASSERT_EQ(stars.starsViewArr().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const auto& star = stars.starsViewArr()[static_cast<std::size_t>(i)];
        EXPECT_EQ(star->frame(), platform::Rect(9.0 * i, 0, 7, 7)) << i;
        EXPECT_EQ(star->tag(), i);
        EXPECT_EQ(star->superview(), &stars);
    }
    EXPECT_EQ(starNames(stars), std::vector<std::string>(5, "star_2"));
    // A second constructor argument sets the number of stars.
    EXPECT_EQ(AppStarsView(platform::Rect(), 3).starsViewArr().size(), 3u);
}

TEST(AppStarsViewTest, ScoresGiveFullHalfAndEmptyStars) {
    testsupport::TestEnvironment environment;
    const struct {
        int score;
        std::vector<std::string> names;
        const char* shown;
    } cases[] = {
        {0, {"star_2", "star_2", "star_2", "star_2", "star_2"}, "☆☆☆☆☆"},
        {1, {"star_1", "star_2", "star_2", "star_2", "star_2"}, "½☆☆☆☆"},
        {7, {"star", "star", "star", "star_1", "star_2"}, "★★★½☆"},
        {8, {"star", "star", "star", "star", "star_2"}, "★★★★☆"},
        {10, {"star", "star", "star", "star", "star"}, "★★★★★"},
    };
    for (const auto& entry : cases) {
        AppStarsView stars;
        // Worked: 7 is three full stars for 6 points, a half star for the odd point and one empty;
        // 1 is a lone half star.
        stars.countOfCommentWithInteger(entry.score);
        EXPECT_EQ(starNames(stars), entry.names) << entry.score;
        EXPECT_EQ(rowText(stars), entry.shown) << entry.score;
    }
}

TEST(AppStarsViewTest, TextScoresAndScoresOutOfRange) {
    testsupport::TestEnvironment environment;
    const struct {
        const char* text;
        const char* shown;
    } texts[] = {
        {"7", "★★★½☆"},
        {" 4", "★★☆☆☆"},
        {"9abc", "★★★★½"},
        // An empty or non-numeric text is 0; out of range changes nothing.
        {"", "☆☆☆☆☆"},
        {"abc", "☆☆☆☆☆"},
        {"12", "★★★★☆"},
        {"-1", "★★★★☆"},
    };
    for (const auto& entry : texts) {
        AppStarsView stars;
        // Each case starts from 8, so a text that changes nothing still shows four full stars.
        stars.countOfCommentWithInteger(8);
        // Leading spaces are skipped and trailing non-digits ignored: " 4" reads as 4 and "9abc"
        // as 9.
        stars.countOfCommentWithString(entry.text);
        EXPECT_EQ(rowText(stars), entry.shown) << '"' << entry.text << '"';
    }
}

TEST(AppStarsViewTest, ResettingTakesAsManyNamesAsGiven) {
    testsupport::TestEnvironment environment;
    AppStarsView stars;
    stars.countOfCommentWithInteger(10);
    // Two names change only the first two stars; the other three keep the full stars of score 10.
    stars.resetStarStatusWithRanting({"star_2", "star_1"});
    EXPECT_EQ(starNames(stars), (std::vector<std::string>{"star_2", "star_1", "star", "star", "star"}));
}

}  // namespace
}  // namespace marlevo
