/*
 * Builds and updates the header that sits over the ratings list. create makes the fixed 320 x 145
 * view and then runs build; the constructor alone leaves the label, star and bar members null, and
 * applyStatistics and showStars dereference them. build sizes the score panel from its image, then
 * adds one name, bar and percentage row per grade. It fills gradeBars_ and gradeLabels_ in the
 * order of kStatsGradeNames, best first. applyStatistics relies on that order to map the reply's
 * SCOREn key to index 5 - n.
 */
#include "src/UI/App/AppRatingStatsView.h"

#include <cstdio>
#include <string>

#include "platform/ui/GradientProgressBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "src/UI/App/AppDetailKit.h"
#include "src/UI/Base/AppStarsView.h"
#include "src/UI/Base/ColorHex.h"

namespace marlevo {

namespace {

// Keys read from the statistics reply; the grade keys are built from the prefix and a digit from 5
// down to 1.
constexpr char kStatsTotalScore[] = "TOTAL_SCORE";
constexpr char kStatsCommentCount[] = "COMMENT_COUNT";
// "SCORE5" (力荐) down to "SCORE1" (很差).
constexpr char kStatsGradePrefix[] = "SCORE";

constexpr char kStatsCaption[] = "统计评分";
constexpr char kStatsFirstScore[] = "4.5";
constexpr char kStatsFirstPeople[] = "46545人";
constexpr char kStatsPeopleSuffix[] = "人";
constexpr char kStatsAllComments[] = "全部评论";
// The order is best first, so index 0 holds the row that SCORE5 updates and index 4 the row for
// SCORE1.
constexpr const char* kStatsGradeNames[] = {"力荐", "推荐", "还行", "较差", "很差"};
constexpr char kStatsPanelImage[] = "tongji640";

constexpr double kStatsGradeRowStep = 20;
constexpr double kStatsGradeBarWidth = 150;
constexpr double kStatsGradeBarHeight = 5;
constexpr double kStatsGradeFirstValue = 0.5;
constexpr double kStatsBarDuration = 0.3;

}  // namespace

std::shared_ptr<AppRatingStatsView> AppRatingStatsView::create() {
    auto stats = platform::View::make<AppRatingStatsView>(platform::Rect(0, 0, kWidth, kHeight));
    stats->build();
    return stats;
}

AppRatingStatsView::AppRatingStatsView(platform::Rect frame) : View(frame) {}

void AppRatingStatsView::build() {
    auto panel = platform::View::make<platform::ImageView>(platform::Picture::named(kStatsPanelImage));
    panel->sizeToFit();
    // The panel keeps its image's natural size, placed at (14, 10); w is that width and lays out
    // everything inside the panel.
    panel->setFrame(platform::Rect(14, 10, panel->frame().width(), panel->frame().height()));
    addSubview(panel);
    const double w = panel->frame().width();

    auto caption = AppDetailKit::label(platform::Rect(0, 4, w, 20), platform::Font::systemFont(13),
                                       platform::Color::white());
    caption->setText(kStatsCaption);
    caption->setTextAlignment(platform::TextAlignment::Center);
    panel->addSubview(caption);
    scoreLabel_ = AppDetailKit::label(platform::Rect(0, 34, w, 20), platform::Font::boldSystemFont(18),
                                      colorWithHexString("666666"));
    scoreLabel_->setTextAlignment(platform::TextAlignment::Center);
    scoreLabel_->setText(kStatsFirstScore);
    panel->addSubview(scoreLabel_);
    starView_ = platform::View::make<AppStarsView>(platform::Rect((w - 43) / 2, 62, w, 8));
    panel->addSubview(starView_);
    peopleLabel_ = AppDetailKit::label(platform::Rect(0, 75, w, 20), platform::Font::systemFont(10),
                                       colorWithHexString("666666"));
    peopleLabel_->setTextAlignment(platform::TextAlignment::Center);
    peopleLabel_->setText(kStatsFirstPeople);
    panel->addSubview(peopleLabel_);

    // The "全部评论" line sits 10 points below the panel's bottom edge.
    auto all = AppDetailKit::label(platform::Rect(14, panel->frame().maxY() + 10, kWidth, 15),
                                   platform::Font::systemFont(platform::Font::kDefaultSize),
                                   colorWithHexString("333333"));
    all->setText(kStatsAllComments);
    addSubview(all);

    // Grade rows start 10 points down and step 20, so the five rows cover y 10 to 110, beside the
    // panel.
    double y = 10;
    for (const char* grade : kStatsGradeNames) {
        auto name = AppDetailKit::label(platform::Rect(panel->frame().maxX() + 10, y, 35, 20),
                                        platform::Font::systemFont(13), colorWithHexString("333333"));
        name->setText(grade);
        addSubview(name);
        auto bar = platform::View::make<platform::GradientProgressBar>(
            platform::Rect(name->frame().maxX(), y + 8, kStatsGradeBarWidth, kStatsGradeBarHeight),
            std::vector<platform::Color>{colorWithHexString("858585")}, false, false);
        bar->setEmptyAlpha(1.0);
        bar->setProgressAnimationDuration(kStatsBarDuration);
        // Each bar shows half full until a reply sets its real share.
        bar->setProgress(kStatsGradeFirstValue);
        addSubview(bar);
        auto percent = AppDetailKit::label(platform::Rect(bar->frame().maxX() + 8, y, 35, 20),
                                           platform::Font::systemFont(12), colorWithHexString("333333"));
        // "%.f%@" of the bar's value and "%": the value is a fraction, so this reads 0%.
        char text[32];
        std::snprintf(text, sizeof text, "%.f%%", kStatsGradeFirstValue);
        percent->setText(text);
        addSubview(percent);
        gradeBars_.push_back(bar);
        gradeLabels_.push_back(percent);
        y += kStatsGradeRowStep;
    }
}

void AppRatingStatsView::applyStatistics(const platform::Value& reply) {
    // A missing or unshowable total leaves the placeholder score in place.
    if (auto total = AppDetailKit::shownField(reply, kStatsTotalScore)) {
        scoreLabel_->setText(*total);
    }
    if (auto people = AppDetailKit::shownField(reply, kStatsCommentCount)) {
        peopleLabel_->setText(*people + kStatsPeopleSuffix);
    }
    // Walks from the best grade to the worst: for example, SCORE5 gives index 0 and SCORE1 gives
    // index 4.
    for (int grade = 5; grade >= 1; --grade) {
        const std::string key = kStatsGradePrefix + std::to_string(grade);
        const platform::Value* share = reply.find(key);
        // A key that is absent, or not a string or number, is skipped and leaves that row's bar
        // and label as they were.
        if (share == nullptr || !(share->isString() || share->isInteger() || share->isReal())) {
            continue;
        }
        const auto index = static_cast<std::size_t>(5 - grade);
        // The share arrives as a percentage: a value of 37 fills the bar to 0.37, and the label
        // reads "37%".
        gradeBars_[index]->setProgress(share->doubleValue() / 100);
        gradeLabels_[index]->setText(std::to_string(share->integerValue()) + "%");
    }
}

void AppRatingStatsView::showStars(std::int64_t stars) {
    starView_->countOfCommentWithInteger(stars);
}

}  // namespace marlevo
