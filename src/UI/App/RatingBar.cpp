/*
 * Draws a five-star rating control as two stacked layers, empty stars below and a clipped layer of
 * full stars above, and turns taps and drags into a star count. The constructor lays the stars out
 * in bands of width / 7. didMoveToSuperview attaches the tap and pan recognisers once the bar has
 * a shared owner. tap, pan and setStarNumber each store starNumber_ and call uncover, which widens
 * the top layer so that many full stars show through its clip, and shownStars renders the count
 * for both text descriptions.
 */
#include "src/UI/App/RatingBar.h"

#include <cmath>

#include "platform/foundation/BindWeak.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace marlevo {

namespace {

constexpr int kRatingStars = 5;
constexpr double kRatingBands = 7;
constexpr double kRatingStarSide = 0.8;

}  // namespace

RatingBar::RatingBar(platform::Rect frame) : View(frame) {
    setBackgroundColor(platform::Color::white());
    const platform::Rect bounds = this->bounds();
    bottomView_ = platform::View::make<platform::View>(bounds);
    // The top layer starts zero-sized, so no full star shows until a count is set.
    topView_ = platform::View::make<platform::View>(platform::Rect());
    // Clipping is what hides the full stars beyond the top layer's width.
    topView_->setClipsToBounds(true);
    // The layers take no touches: the bar does.
    bottomView_->setUserInteractionEnabled(false);
    topView_->setUserInteractionEnabled(false);
    addSubview(bottomView_);
    addSubview(topView_);
    // For a 280-wide bar a band is 40 points: star i is centred at 40 * (i + 1.5), so the first
    // sits at x 60 in band 1, in a 32-point box.
    starWidth_ = bounds.width() / kRatingBands;
    const double side = starWidth_ * kRatingStarSide;
    for (int i = 0; i < kRatingStars; ++i) {
        const platform::Point centre(starWidth_ * (i + 1.5), bounds.height() / 2);
        const platform::Rect box(centre.x - side / 2, centre.y - side / 2, side, side);
        auto empty = platform::View::make<platform::ImageView>(box);
        empty->setImageNamed(kEmptyStar);
        bottomView_->addSubview(empty);
        auto full = platform::View::make<platform::ImageView>(box);
        full->setImageNamed(kFullStar);
        topView_->addSubview(full);
    }
    enable_ = true;
}

void RatingBar::didMoveToSuperview() {
    View::didMoveToSuperview();
    // The recognisers bind the bar weakly, so they are made once it is shared.
    if (tapRecognizer_ || weak_from_this().expired()) {
        return;
    }
    tapRecognizer_ = std::make_shared<platform::TapGestureRecognizer>();
    tapRecognizer_->addTarget(
        weak_from_this(),
        platform::bindWeak(this, [](RatingBar& self, platform::GestureRecognizer& r) { self.tap(r); }));
    addGestureRecognizer(tapRecognizer_);
    panRecognizer_ = std::make_shared<platform::PanGestureRecognizer>();
    panRecognizer_->addTarget(
        weak_from_this(),
        platform::bindWeak(this, [](RatingBar& self, platform::GestureRecognizer& r) { self.pan(r); }));
    addGestureRecognizer(panRecognizer_);
}

void RatingBar::uncover(std::int64_t bands) {
    // Band 0 is the left margin, so uncovering k + 1 bands shows exactly k full stars.
    topView_->setFrame(platform::Rect(0, 0, static_cast<double>(bands) * starWidth_, bounds().height()));
}

void RatingBar::setStarNumber(std::int64_t number) {
    if (number == starNumber_) {
        return;
    }
    starNumber_ = number;
    uncover(number + 1);
}

std::int64_t RatingBar::bandOf(platform::GestureRecognizer& recognizer) const {
    const double x = recognizer.locationInView(this).x;
    // Guards a zero or unset width, and a NaN, which fails the comparison, against the division
    // below.
    if (!(starWidth_ > 0)) {
        return 0;
    }
    return static_cast<std::int64_t>(std::trunc(x / starWidth_));
}

void RatingBar::tap(platform::GestureRecognizer& recognizer) {
    if (!enable_) {
        return;
    }
    const std::int64_t band = bandOf(recognizer);
    // The left margin answers for the first star; anything right of the fifth for the fifth.
    const std::int64_t shown = band <= 0 ? 2 : band + 1;
    // Band 3 gives shown 4 and 3 stars; band 6, the right margin, gives shown 7 and stars clamped
    // to 5.
    const std::int64_t stars = shown - 1 < kRatingStars ? shown - 1 : kRatingStars;
    starNumber_ = stars;
    uncover(shown);
}

void RatingBar::pan(platform::GestureRecognizer& recognizer) {
    if (!enable_) {
        return;
    }
    const std::int64_t band = bandOf(recognizer);
    // Margins and bands past the last star are ignored, so a drag off either end keeps the last
    // count.
    if (band >= 1 && band <= kRatingStars && band != starNumber_) {
        starNumber_ = band;
        uncover(band + 1);
    }
}

std::string RatingBar::shownStars() const {
    std::string shown;
    // A starNumber_ of 3 gives "★★★☆☆".
    for (int i = 1; i <= kRatingStars; ++i) {
        shown += i <= starNumber_ ? "★" : "☆";
    }
    return shown;
}

void RatingBar::describeOnScreen(platform::ScreenDescription& screen) const {
    if (screen.shows(*this)) {
        screen.line("RatingBar " + shownStars());
    }
}

void RatingBar::describeInRow(std::vector<std::string>& texts) const {
    texts.push_back("RatingBar " + shownStars());
}

}  // namespace marlevo
