#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/ui/View.h"

namespace platform {

class ImageView;
class ScrollView;

// What a scroll view tells its delegate. Every method is optional: the defaults do nothing.
// Velocities are in points per second, in the direction the content offset moves.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset: set by code, each step of an animation or a
    // deceleration, each move of a drag.
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // At release; the delegate may change where the view comes to rest.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    // Only after a drag that went on moving; never after a scroll made by code.
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    // Only after an animated setContentOffset or scrollRectToVisible that ran to its end.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// For parts of the toolkit that follow a scroll view without being its delegate (the
// pull-to-refresh header and footer). Called before the delegate.
class ScrollViewObserver {
public:
    virtual ~ScrollViewObserver() = default;
    virtual void observedScrollViewDidScroll(ScrollView&) {}
    // At release, before the resting offset is chosen, so an observer may still change the
    // content inset that offset is clamped to.
    virtual void observedScrollViewWillEndDragging(ScrollView&) {}
    virtual void observedScrollViewDidChangeContentSize(ScrollView&) {}
};

// A view whose bounds origin is the content offset. Content of contentSize, framed by
// contentInset, can be scrolled by code (at once or animated on the main run loop's clock) or by
// the test drag driver, which goes through the same sequence of delegate calls as a finger.
//
// Scroll indicators are image views, made the first time they are shown and then kept as the
// last subviews: a vertical one at the right edge (autoresizing mask exactly the flexible left
// margin, kIndicatorThickness wide) and a horizontal one at the bottom edge (exactly the flexible
// top margin, kIndicatorThickness high), each as long as the visible share of the content (at
// least kIndicatorMinimumLength, shorter while pulled past an edge) and placed by the offset. An
// indicator shows (alpha 1) while a drag, a deceleration or an animated scroll moves the offset
// along its axis, or when the indicators are flashed, provided its flag allows; kIndicatorFadeDelay
// after the scrolling ends it is faded through ImageView::setAlpha(0), so the image views' alpha
// rule may keep it. An offset set without animation moves indicators already made and shows none.
//
// The delegate is held weakly: once it is gone, nothing is called.
class ScrollView : public View {
public:
    // Duration of an animated offset change and of a deceleration, and the step of both.
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kAnimationStep = 1.0 / 60.0;
    static constexpr int kAnimationSteps = 18;
    // How far a released drag carries on: velocity times this many seconds.
    static constexpr double kDecelerationFactor = 0.35;

    // Scroll indicators.
    static constexpr double kIndicatorThickness = 2.5;
    static constexpr double kIndicatorMargin = 2.5;
    static constexpr double kIndicatorMinimumLength = 36;
    static constexpr double kIndicatorShortestLength = 7;  // while pulled past an edge
    static constexpr double kIndicatorFadeDelay = 0.5;

    explicit ScrollView(Rect frame = {});
    ~ScrollView() override;

    std::weak_ptr<ScrollViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    Size contentSize() const { return contentSize_; }
    // An offset past the end of the new content (with the insets) is brought back to the largest
    // one at rest, never above the top, as an unanimated setContentOffset would: the delegate hears
    // scrollViewDidScroll with the new size in place. Otherwise calls no delegate method. Not
    // while a drag or a motion moves the view: a drag settles within the new content at release.
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    // Keeps the offset; calls no delegate method.
    void setContentInset(EdgeInsets inset) { contentInset_ = inset; }

    Point contentOffset() const { return bounds().origin; }
    // Without animation the offset is set as given (even outside the content) and
    // scrollViewDidScroll is called before this returns; a delegate may set the offset again from
    // there. With animation the offset moves in steps on the clock, a scrollViewDidScroll each,
    // and ends exactly at the target with scrollViewDidEndScrollingAnimation. Either way a running
    // animation or deceleration stops where it is, without its end callback, and an offset equal
    // to the current one calls nothing.
    void setContentOffset(Point offset, bool animated = false);
    // Scrolls the least distance that shows the rectangle (content coordinates), within the content.
    void scrollRectToVisible(Rect rect, bool animated);

    // The smallest and largest offsets at rest: the content with its insets.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }
    // Shows the indicators of the axes whose content is larger than the view (as their flags
    // allow), then fades them as after a scroll. Counted for tests.
    void flashScrollIndicators();
    int scrollIndicatorFlashes() const { return scrollIndicatorFlashes_; }
    // The indicators, or nullptr until first shown.
    const std::shared_ptr<ImageView>& verticalScrollIndicator() const { return verticalIndicator_; }
    const std::shared_ptr<ImageView>& horizontalScrollIndicator() const { return horizontalIndicator_; }

    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    bool isAnimatingScroll() const { return animating_; }
    // Scroll views of this process moving on their own (an animated scroll or a deceleration).
    static std::size_t movingCount();

    // The test drag driver. The finger moves by translation (so the content offset moves the
    // opposite way) and is released with a finger velocity in points per second. Without bounces
    // the offset stays within the content while dragging; with bounces it may go past the edges
    // and settles back after release. A drag on a view with scrolling disabled does nothing.
    //
    // Order: scrollViewWillBeginDragging; scrollViewDidScroll per move; scrollViewWillEndDragging
    // (with the offset velocity and the resting offset); scrollViewDidEndDragging(willDecelerate),
    // willDecelerate being false only when the view is already at rest; then, when it is not,
    // scrollViewWillBeginDecelerating, scrollViewDidScroll per step on the clock and
    // scrollViewDidEndDecelerating at the resting offset. With paging the resting offset is the
    // page nearest the released offset in the direction of the velocity (the nearest page without
    // velocity).
    void beginDragging();
    // The finger's translation since beginDragging; the offset moves by the change since the last
    // move, so an offset set by code during the drag is where the drag goes on from.
    void dragMove(Point translation);
    void endDragging(Point velocity);
    // The whole gesture, moving in the given number of equal steps.
    void drag(Point translation, Point velocity = {}, int steps = 5);
    // A drag to page (column, row) of a paged view, released with a little velocity towards it.
    void swipeToPage(int column, int row = 0);

    // Held weakly; adding the same observer again does nothing.
    void addObserver(const std::weak_ptr<ScrollViewObserver>& observer);

    // The screen driver's view: whether the content is wider (taller) than the view with scrolling
    // on, and drag().
    bool scrollsSideways() const override;
    bool scrollsUpAndDown() const override;
    bool acceptDrag(Point translation, Point velocity, int steps) override;

protected:
    // Called after each change of the offset, before the observers and the delegate; a table lays
    // its rows out here.
    virtual void contentOffsetDidChange() {}
    // setContentSize without bringing the offset back, for a subclass that does so itself once
    // its own state follows the new size (keepOffsetWithinContent).
    void setContentSizeKeepingOffset(Size size);
    // Brings an offset past the end of the content back to the largest one at rest, unless a drag
    // or a motion moves the view.
    void keepOffsetWithinContent();
    std::string descriptionDetails() const override;

private:
    enum class Motion { None, Animation, Deceleration };

    // Moves the offset and tells everyone; does not touch a running motion.
    void applyOffset(Point offset);
    void notifyDidScroll();
    void startMotion(Motion motion, Point target);
    void stopMotion();
    void motionStep();
    Point clampedOffset(Point offset) const;
    Point pagedTarget(Point offset, Point velocity) const;
    // Indicators: show those of the axes given (as the flags allow), place the ones made, and
    // fade them once nothing moves the view any more.
    void showIndicators(bool vertical, bool horizontal);
    void placeIndicators();
    void fadeIndicatorsWhenAtRest();
    void fadeIndicators();
    template <typename F>
    void forEachObserver(F f);
    template <typename F>
    void withDelegate(F f);

    std::weak_ptr<ScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<ScrollViewObserver>> observers_;
    Size contentSize_;
    EdgeInsets contentInset_;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool scrollEnabled_ = true;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollsToTop_ = true;

    bool dragging_ = false;
    Point lastTranslation_;
    int scrollIndicatorFlashes_ = 0;
    bool decelerating_ = false;
    bool animating_ = false;
    Motion motion_ = Motion::None;
    Point motionFrom_;
    Point motionTo_;
    int motionStepIndex_ = 0;
    // Bumped whenever a motion starts or stops, so a step can see it was overtaken.
    unsigned motionGeneration_ = 0;
    ScopedTimer motionTimer_;

    std::shared_ptr<ImageView> verticalIndicator_;
    std::shared_ptr<ImageView> horizontalIndicator_;
    ScopedTimer indicatorFadeTimer_;
};

}  // namespace platform
