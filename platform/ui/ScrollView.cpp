/*
 * Moves a scroll view's content offset, which is its bounds origin, for code and for the test drag
 * gestures. Every change goes through applyOffset: the subclass hook lays out, the indicators are
 * shown and placed, then the observers and the delegate hear of it. Animated scrolls and
 * decelerations share one stepped motion: startMotion records the start and the target and ticks
 * motionStep on the main loop, while stopMotion cancels it, keeps a process-wide count of moving
 * views and bumps a generation number that lets callers see they were overtaken. Indicators are
 * made on first show and faded on a timer once nothing moves.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/NumberText.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ImageView.h"

namespace platform {

namespace {

// A position within 1e-9 of a whole page counts as that page whichever way the velocity points: 1
// + 1e-12 pages gives ceil(1 + 1e-12 - 1e-9) = 1, not 2.
constexpr double kPageEpsilon = 1e-9;
// Main thread only, as the views are.
std::size_t movingScrollViews = 0;

// Expects low <= high, which holds for the offsets because maximumContentOffset never returns less
// than the minimum.
double clampValue(double value, double low, double high) {
    return std::min(std::max(value, low), high);
}

// Where an indicator lies along its axis: its start (in content coordinates) and its length. The
// track runs along the visible part of the view less a margin at both ends; the indicator is as
// long as the visible share of the content, shorter by how far the view is pulled past an edge.
struct IndicatorSpan {
    double start = 0;
    double length = 0;
};

// Start is measured from the offset because the indicator is a subview and so lies in content
// coordinates. Example: visible 500, content 2000, offset 750, low 0, high 1500 gives track 495,
// length 123.75, progress 0.5 and start 750 + 2.5 + 185.625 = 938.125.
IndicatorSpan indicatorSpan(double offset, double visible, double content, double low, double high) {
    const double track = std::max(visible - 2 * ScrollView::kIndicatorMargin, 0.0);
    double length = content > 0 ? track * std::min(1.0, visible / content) : track;
    // The minimum length gives way only when the track itself is shorter than
    // kIndicatorMinimumLength.
    length = std::max(length, std::min(ScrollView::kIndicatorMinimumLength, track));
    // Pulled 50 past the top (offset -50 with low 0), a 123.75 indicator shrinks to 73.75, and
    // never below kIndicatorShortestLength.
    const double pastEdge = std::max({low - offset, offset - high, 0.0});
    length = std::max(length - pastEdge, ScrollView::kIndicatorShortestLength);
    // With nothing to scroll (high == low) the indicator stays at the track's start.
    const double progress = high > low ? clampValue((offset - low) / (high - low), 0, 1) : 0;
    return IndicatorSpan{offset + ScrollView::kIndicatorMargin + (track - length) * progress, length};
}

// The mask keeps the indicator at the right or bottom edge as the view resizes; half the thickness
// as corner radius rounds both ends.
std::shared_ptr<ImageView> makeIndicator(std::uint32_t mask) {
    auto indicator = View::make<ImageView>();
    indicator->setAutoresizingMask(mask);
    indicator->setBackgroundColor(Color(0, 0, 0, 0.35));
    indicator->layer().cornerRadius = ScrollView::kIndicatorThickness / 2;
    return indicator;
}

// The page index the offset rests on along one axis: towards the velocity, or the nearest.
double pageIndex(double offset, double pageSize, double velocity) {
    // Example with page size 320 and offset 330: forward velocity gives page 2, backward page 1,
    // none round(1.03) = page 1.
    const double position = offset / pageSize;
    if (velocity > 0) {
        return std::ceil(position - kPageEpsilon);
    }
    if (velocity < 0) {
        return std::floor(position + kPageEpsilon);
    }
    return std::round(position);
}

}  // namespace

ScrollView::ScrollView(Rect frame) : View(frame) {
    // The bounds are the visible window onto the content, so anything outside it must not draw.
    setClipsToBounds(true);
}

ScrollView::~ScrollView() {
    // Keeps the process-wide moving count right when a view goes away during an animation or a
    // deceleration.
    if (motion_ != Motion::None) {
        --movingScrollViews;
    }
}

void ScrollView::setContentSize(Size size) {
    if (contentSize_ == size) {
        return;
    }
    // Holds the view alive while observer and delegate calls run, in case one of them drops its
    // last owner; when no shared_ptr owns the view the lock is empty and nothing is held.
    auto keep = weak_from_this().lock();
    // Size first, then the offset, so a scrollViewDidScroll from bringing the offset back already
    // sees the new size.
    setContentSizeKeepingOffset(size);
    keepOffsetWithinContent();
}

void ScrollView::setContentSizeKeepingOffset(Size size) {
    if (contentSize_ == size) {
        return;
    }
    contentSize_ = size;
    // Indicator length and position depend on the content size, so the indicators already made are
    // placed again.
    placeIndicators();
    forEachObserver([this](ScrollViewObserver& o) { o.observedScrollViewDidChangeContentSize(*this); });
}

void ScrollView::keepOffsetWithinContent() {
    if (dragging_ || motion_ != Motion::None) {
        return;
    }
    // Only an offset past the end moves: one pulled above the top (a refresh header showing) stays.
    const Point offset = contentOffset();
    const Point high = maximumContentOffset();
    // Example: content height 1000, no insets, bounds 400, offset 900 gives high 600 and the
    // offset moves to 600; an offset of -60 stays, as min(-60, 600) is -60.
    const Point inside{std::min(offset.x, high.x), std::min(offset.y, high.y)};
    if (inside != offset) {
        applyOffset(inside);
    }
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Stopping comes before the equality check, so even a call with the current offset ends a
    // running motion without its end callback.
    stopMotion();
    if (offset == contentOffset()) {
        return;
    }
    if (animated) {
        startMotion(Motion::Animation, offset);
    } else {
        applyOffset(offset);
        // applyOffset shows no indicator when nothing moves the view, but indicators still visible
        // get their fade timer started again.
        fadeIndicatorsWhenAtRest();
    }
}

// Example: visible y from 0 to 400 and a rect from 500 to 1000 gives min(500, 600) = 500, so a
// rect taller than the view shows its top edge.
void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
    const Rect visible = bounds();
    Point target = visible.origin;
    if (rect.minX() < visible.minX()) {
        target.x = rect.minX();
    } else if (rect.maxX() > visible.maxX()) {
        target.x = std::min(rect.minX(), rect.maxX() - visible.width());
    }
    if (rect.minY() < visible.minY()) {
        target.y = rect.minY();
    } else if (rect.maxY() > visible.maxY()) {
        target.y = std::min(rect.minY(), rect.maxY() - visible.height());
    }
    target = clampedOffset(target);
    if (target != contentOffset()) {
        setContentOffset(target, animated);
    }
}

Point ScrollView::minimumContentOffset() const {
    // Insets let the offset go negative, e.g. a top inset of 44 allows y = -44.
    return Point{-contentInset_.left, -contentInset_.top};
}

Point ScrollView::maximumContentOffset() const {
    const Point low = minimumContentOffset();
    // Never below the minimum, so content smaller than the view cannot scroll; content height
    // 1000, bottom inset 50 and bounds height 400 give 650.
    return Point{std::max(low.x, contentSize_.width + contentInset_.right - bounds().width()),
                 std::max(low.y, contentSize_.height + contentInset_.bottom - bounds().height())};
}

Point ScrollView::clampedOffset(Point offset) const {
    const Point low = minimumContentOffset();
    const Point high = maximumContentOffset();
    return Point{clampValue(offset.x, low.x, high.x), clampValue(offset.y, low.y, high.y)};
}

Point ScrollView::pagedTarget(Point offset, Point velocity) const {
    Point target = offset;
    // Each page is the size of the view; an axis of zero size keeps its offset, which avoids
    // dividing by zero in pageIndex.
    if (bounds().width() > 0) {
        target.x = pageIndex(offset.x, bounds().width(), velocity.x) * bounds().width();
    }
    if (bounds().height() > 0) {
        target.y = pageIndex(offset.y, bounds().height(), velocity.y) * bounds().height();
    }
    // Clamping lets the last page end at the end of the content even when the content is not a
    // whole number of pages.
    return clampedOffset(target);
}

void ScrollView::beginDragging() {
    // A second beginDragging during a drag is ignored, so the starting translation is not reset.
    if (!scrollEnabled_ || dragging_) {
        return;
    }
    auto keep = weak_from_this().lock();
    // A finger that touches a moving view stops it where it is.
    stopMotion();
    dragging_ = true;
    lastTranslation_ = Point{};
    withDelegate([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(*this); });
}

void ScrollView::dragMove(Point translation) {
    if (!dragging_) {
        return;
    }
    // The content follows the finger's movement since the last move, so an offset set by code
    // during the drag (a strip wrapping around) is where the drag goes on from.
    const Point current = contentOffset();
    // Example: moves to translation y -30 and then -60 move the offset down by 30 each time.
    Point offset{current.x - (translation.x - lastTranslation_.x),
                 current.y - (translation.y - lastTranslation_.y)};
    lastTranslation_ = translation;
    // With bounces the offset may go past the edges here; endDragging clamps the resting target,
    // so it settles back.
    if (!bounces_) {
        offset = clampedOffset(offset);
    }
    if (offset != contentOffset()) {
        applyOffset(offset);
    }
}

void ScrollView::endDragging(Point velocity) {
    if (!dragging_) {
        return;
    }
    auto keep = weak_from_this().lock();
    // Observers run before the target is chosen, so an inset they change still affects the
    // clamping below.
    forEachObserver([this](ScrollViewObserver& o) { o.observedScrollViewWillEndDragging(*this); });

    // The finger's velocity is the opposite of the offset's.
    const Point offsetVelocity{-velocity.x, -velocity.y};
    const Point current = contentOffset();
    // Without paging the view carries on for kDecelerationFactor seconds: finger velocity y -1000
    // gives offset velocity 1000 and a target 350 further down, clamped.
    Point target = pagingEnabled_ ? pagedTarget(current, offsetVelocity)
                                  : clampedOffset(Point{current.x + offsetVelocity.x * kDecelerationFactor,
                                                        current.y + offsetVelocity.y * kDecelerationFactor});
    withDelegate([&](ScrollViewDelegate& d) { d.scrollViewWillEndDragging(*this, offsetVelocity, target); });
    // Clamped again because the delegate may have set a target outside the content.
    target = clampedOffset(target);

    // Cleared before scrollViewDidEndDragging, so the delegate sees no drag running and may start
    // a new one.
    dragging_ = false;
    // An offset pulled past an edge has a clamped target that differs from it, so it counts as
    // decelerating back.
    const bool willDecelerate = target != current;
    const unsigned generation = motionGeneration_;
    withDelegate([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(*this, willDecelerate); });
    // A delegate that moved the view on its own has taken over.
    if (!willDecelerate || generation != motionGeneration_ || contentOffset() != current || dragging_) {
        fadeIndicatorsWhenAtRest();
        return;
    }
    startMotion(Motion::Deceleration, target);
    withDelegate([this](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(*this); });
}

void ScrollView::drag(Point translation, Point velocity, int steps) {
    // Each move is a growing share of the whole translation: (0, -100) in 5 steps moves to -20,
    // -40, -60, -80 and -100.
    steps = std::max(steps, 1);
    beginDragging();
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        dragMove(Point{translation.x * t, translation.y * t});
    }
    endDragging(velocity);
}

void ScrollView::swipeToPage(int column, int row) {
    // Example with width 320 and offset 0: page 2 gives target 640 and finger translation -640,
    // released with finger velocity -100; the drag ends exactly at 640, and paging rounds towards
    // the velocity, keeping page 2.
    const Point target = clampedOffset(Point{column * bounds().width(), row * bounds().height()});
    const Point current = contentOffset();
    const Point translation{current.x - target.x, current.y - target.y};
    constexpr double kSwipeSpeed = 100;
    auto towards = [](double distance) {
        return distance > 0 ? kSwipeSpeed : distance < 0 ? -kSwipeSpeed : 0;
    };
    drag(translation, Point{towards(translation.x), towards(translation.y)});
}

void ScrollView::flashScrollIndicators() {
    ++scrollIndicatorFlashes_;
    // An axis scrolls when its largest offset exceeds its smallest, i.e. the content with insets
    // is larger than the view.
    const Point high = maximumContentOffset();
    const Point low = minimumContentOffset();
    showIndicators(high.y > low.y, high.x > low.x);
    // Not dragging or moving here, so this starts the fade timer at once.
    fadeIndicatorsWhenAtRest();
}

void ScrollView::showIndicators(bool vertical, bool horizontal) {
    vertical = vertical && showsVerticalIndicator_;
    horizontal = horizontal && showsHorizontalIndicator_;
    if (!vertical && !horizontal) {
        return;
    }
    // A pending fade would otherwise hide an indicator in the middle of a scroll.
    indicatorFadeTimer_.cancel();
    const auto show = [this](std::shared_ptr<ImageView>& indicator, std::uint32_t mask) {
        if (!indicator) {
            indicator = makeIndicator(mask);
            addSubview(indicator);
        } else if (subviews().back() != indicator) {
            bringSubviewToFront(*indicator);
        }
        if (indicator->alpha() != 1) {
            indicator->setAlpha(1);
        }
    };
    if (vertical) {
        show(verticalIndicator_, AutoresizingFlexibleLeftMargin);
    }
    if (horizontal) {
        show(horizontalIndicator_, AutoresizingFlexibleTopMargin);
    }
    placeIndicators();
}

void ScrollView::placeIndicators() {
    const Rect visible = bounds();
    const Point low = minimumContentOffset();
    const Point high = maximumContentOffset();
    if (verticalIndicator_) {
        // The content length includes both insets, matching the range from the smallest to the
        // largest offset.
        const IndicatorSpan span =
            indicatorSpan(visible.y(), visible.height(),
                          contentSize_.height + contentInset_.top + contentInset_.bottom, low.y, high.y);
        verticalIndicator_->setFrame(Rect(visible.maxX() - kIndicatorMargin - kIndicatorThickness, span.start,
                                          kIndicatorThickness, span.length));
        // Hidden follows the flag because the flag may be turned off after the indicator was made.
        verticalIndicator_->setHidden(!showsVerticalIndicator_);
    }
    if (horizontalIndicator_) {
        const IndicatorSpan span =
            indicatorSpan(visible.x(), visible.width(),
                          contentSize_.width + contentInset_.left + contentInset_.right, low.x, high.x);
        horizontalIndicator_->setFrame(Rect(span.start,
                                            visible.maxY() - kIndicatorMargin - kIndicatorThickness,
                                            span.length, kIndicatorThickness));
        horizontalIndicator_->setHidden(!showsHorizontalIndicator_);
    }
}

void ScrollView::fadeIndicatorsWhenAtRest() {
    // Indicators stay up while a drag or a motion goes on; the end of either calls this again.
    if (dragging_ || motion_ != Motion::None) {
        return;
    }
    const auto shown = [](const std::shared_ptr<ImageView>& indicator) {
        return indicator && indicator->alpha() > 0;
    };
    if (!shown(verticalIndicator_) && !shown(horizontalIndicator_)) {
        return;
    }
    indicatorFadeTimer_.cancel();
    // With no shared owner or no app there is no clock, so the indicators fade at once.
    if (weak_from_this().expired() || !AppEnvironment::exists()) {
        fadeIndicators();
        return;
    }
    indicatorFadeTimer_ = AppEnvironment::current().mainLoop().after(
        kIndicatorFadeDelay, bindWeak(this, [](ScrollView& self) { self.fadeIndicators(); }));
}

void ScrollView::fadeIndicators() {
    for (const auto& indicator : {verticalIndicator_, horizontalIndicator_}) {
        if (indicator && indicator->alpha() > 0) {
            indicator->setAlpha(0);
        }
    }
}

void ScrollView::addObserver(const std::weak_ptr<ScrollViewObserver>& observer) {
    const bool known = std::any_of(observers_.begin(), observers_.end(), [&](const auto& o) {
        // Two weak pointers are the same observer when neither owner_before the other, i.e. they
        // share one owner.
        return !o.owner_before(observer) && !observer.owner_before(o);
    });
    if (!known) {
        observers_.push_back(observer);
    }
}

void ScrollView::applyOffset(Point offset) {
    // Observer and delegate calls below could drop the last owner of the view, so it is held until
    // they are done.
    auto keep = weak_from_this().lock();
    const Point old = contentOffset();
    setBounds(Rect(offset, bounds().size));
    contentOffsetDidChange();
    // Indicators show only on the axes that actually moved, and only when a drag or a motion moves
    // the view.
    if (dragging_ || motion_ != Motion::None) {
        showIndicators(offset.y != old.y, offset.x != old.x);
    }
    placeIndicators();
    notifyDidScroll();
}

void ScrollView::notifyDidScroll() {
    // Observers first, so the delegate sees what they changed.
    forEachObserver([this](ScrollViewObserver& o) { o.observedScrollViewDidScroll(*this); });
    withDelegate([this](ScrollViewDelegate& d) { d.scrollViewDidScroll(*this); });
}

std::size_t ScrollView::movingCount() {
    return movingScrollViews;
}

void ScrollView::startMotion(Motion motion, Point target) {
    // Stopping first keeps the moving count balanced, as each start adds one and the stop of a
    // running motion takes it away.
    stopMotion();
    motion_ = motion;
    ++movingScrollViews;
    animating_ = motion == Motion::Animation;
    decelerating_ = motion == Motion::Deceleration;
    motionFrom_ = contentOffset();
    motionTo_ = target;
    motionStepIndex_ = 0;
    if (weak_from_this().expired() || !AppEnvironment::exists()) {
        // No clock to step on (a view not shared, or no app): arrive at once.
        motionStepIndex_ = kAnimationSteps - 1;
        motionStep();
        return;
    }
    // kAnimationSteps steps of kAnimationStep seconds: 18 times 1/60 gives the 0.3 s of
    // kAnimationDuration.
    motionTimer_ = AppEnvironment::current().mainLoop().every(
        kAnimationStep, bindWeak(this, [](ScrollView& self) { self.motionStep(); }));
}

void ScrollView::stopMotion() {
    motionTimer_.cancel();
    // Only a running motion is counted, so stopping twice takes away only one.
    if (motion_ != Motion::None) {
        --movingScrollViews;
    }
    motion_ = Motion::None;
    animating_ = false;
    decelerating_ = false;
    // Bumped even when nothing ran, so any caller holding the old number sees something happened.
    ++motionGeneration_;
}

void ScrollView::motionStep() {
    if (motion_ == Motion::None) {
        return;
    }
    auto keep = weak_from_this().lock();
    ++motionStepIndex_;
    const bool last = motionStepIndex_ >= kAnimationSteps;
    Point offset = motionTo_;
    if (!last) {
        // Eases out: fast at first, slowing down towards the target.
        const double t = static_cast<double>(motionStepIndex_) / kAnimationSteps;
        // Example: step 9 of 18 gives t = 0.5 and eased 0.75, so three quarters of the way
        // already.
        const double eased = 1 - (1 - t) * (1 - t);
        offset = Point{motionFrom_.x + (motionTo_.x - motionFrom_.x) * eased,
                       motionFrom_.y + (motionTo_.y - motionFrom_.y) * eased};
    } else {
        motionTimer_.cancel();
    }
    // A scrollViewDidScroll handler may set the offset or begin a drag, stopping this motion; the
    // generation shows it, and then no end callback fires.
    const unsigned generation = motionGeneration_;
    applyOffset(offset);
    if (!last || generation != motionGeneration_) {
        return;
    }
    // Saved because stopMotion resets motion_ to None.
    const Motion finished = motion_;
    stopMotion();
    if (finished == Motion::Animation) {
        withDelegate([this](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(*this); });
    } else {
        withDelegate([this](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(*this); });
    }
    fadeIndicatorsWhenAtRest();
}

template <typename F>
void ScrollView::forEachObserver(F f) {
    // Expired observers are dropped first; the loop then runs over a copy, so an observer added
    // during a callback cannot break the iteration.
    std::erase_if(observers_, [](const auto& weak) { return weak.expired(); });
    const auto observers = observers_;
    for (const auto& weak : observers) {
        if (auto observer = weak.lock()) {
            f(*observer);
        }
    }
}

template <typename F>
void ScrollView::withDelegate(F f) {
    // Nothing is called once the delegate is gone.
    if (auto delegate = delegate_.lock()) {
        f(*delegate);
    }
}

std::string ScrollView::descriptionDetails() const {
    auto n = [](double v) { return NumberText::formatDouble(v); };
    const Point offset = contentOffset();
    // Offset first, then content size, each formatted by NumberText; paging is added only when on.
    std::string out = "offset {" + n(offset.x) + ", " + n(offset.y) + "} content {" + n(contentSize_.width) +
                      ", " + n(contentSize_.height) + "}";
    if (pagingEnabled_) {
        out += " paging";
    }
    return out;
}

bool ScrollView::scrollsSideways() const {
    // Strictly wider with scrolling on; the insets are not counted.
    return isScrollEnabled() && contentSize().width > bounds().width();
}

bool ScrollView::scrollsUpAndDown() const {
    return isScrollEnabled() && contentSize().height > bounds().height();
}

bool ScrollView::acceptDrag(Point translation, Point velocity, int steps) {
    // Reports the drag as taken even on a view with scrolling disabled, where drag moves nothing.
    drag(translation, velocity, steps);
    return true;
}

}  // namespace platform
