/*
 * Drives the refresh state from the scroll view's observer callbacks. A drag past the trigger
 * makes it Pulling, and letting go then calls beginRefreshing. endRefreshing removes the inset and
 * brings the offset back inside the content. insetApplied_ records whether this control added its
 * height, so that endRefreshing takes away only what beginRefreshing put in; it is cleared
 * whenever the control moves to a new superview.
 */
#include "platform/ui/RefreshControl.h"

#include <algorithm>

#include "platform/foundation/BindWeak.h"

namespace platform {

RefreshControl::RefreshControl() : View(Rect(0, 0, 320, kHeight)) {
    setAutoresizingMask(AutoresizingFlexibleWidth);
}

ScrollView* RefreshControl::scrollView() const {
    return dynamic_cast<ScrollView*>(superview());
}

void RefreshControl::beginRefreshing() {
    if (state_ == RefreshState::Refreshing) {
        return;
    }
    // Holds a strong reference, when the control is owned by a shared_ptr, so that an action that
    // removes it cannot destroy it before this method returns.
    auto keep = weak_from_this().lock();
    // Begun by a drag, the scroll view stays where the user let go; begun by a call while nobody
    // drags, revealForRefreshing moves it.
    const bool byDrag = state_ == RefreshState::Pulling;
    state_ = RefreshState::Refreshing;
    if (ScrollView* view = scrollView()) {
        adjustInset(*view, kHeight);
        insetApplied_ = true;
        if (!byDrag && !view->isDragging()) {
            revealForRefreshing(*view);
        }
    }
    // The action may end refreshing at once.
    if (action_ && state_ == RefreshState::Refreshing) {
        // Calls a copy, so that an action which replaces action_ does not destroy the function
        // while it runs.
        auto action = action_;
        action();
    }
}

void RefreshControl::endRefreshing() {
    if (state_ != RefreshState::Refreshing) {
        return;
    }
    auto keep = weak_from_this().lock();
    state_ = RefreshState::Idle;
    ScrollView* view = scrollView();
    if (view != nullptr && insetApplied_) {
        adjustInset(*view, -kHeight);
    }
    insetApplied_ = false;
    if (view != nullptr && !view->isDragging()) {
        // Back within the content that is left.
        const Point offset = view->contentOffset();
        const Point low = view->minimumContentOffset();
        const Point high = view->maximumContentOffset();
        // Only the vertical offset is clamped, as only a vertical inset changed; a view still
        // being dragged is left alone.
        const Point inside{offset.x, std::clamp(offset.y, low.y, high.y)};
        if (inside != offset) {
            view->setContentOffset(inside, false);
        }
    }
}

void RefreshControl::observedScrollViewDidScroll(ScrollView& view) {
    if (&view != scrollView() || state_ == RefreshState::Refreshing) {
        return;
    }
    // Recomputed on every scroll, so moving back inside the trigger before letting go returns the
    // state to Idle.
    state_ = view.isDragging() && acceptsDrags() && isPulledPastTrigger(view) ? RefreshState::Pulling
                                                                              : RefreshState::Idle;
}

void RefreshControl::observedScrollViewWillEndDragging(ScrollView& view) {
    if (&view == scrollView() && state_ == RefreshState::Pulling) {
        beginRefreshing();
    }
}

void RefreshControl::observedScrollViewDidChangeContentSize(ScrollView& view) {
    if (&view == scrollView()) {
        place(view);
    }
}

void RefreshControl::didMoveToSuperview() {
    // A control that leaves its scroll view while refreshing leaves the inset it added behind;
    // end refreshing first.
    insetApplied_ = false;
    if (ScrollView* view = scrollView()) {
        auto self = weakSelf(this).lock();
        view->addObserver(std::weak_ptr<ScrollViewObserver>(self));
        place(*view);
    }
}

std::string RefreshControl::descriptionDetails() const {
    switch (state_) {
        case RefreshState::Idle:
            return "idle";
        case RefreshState::Pulling:
            return "pulling";
        case RefreshState::Refreshing:
            return "refreshing";
    }
    return {};
}

}  // namespace platform
