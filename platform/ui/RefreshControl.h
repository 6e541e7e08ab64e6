#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/ScrollView.h"

namespace platform {

enum class RefreshState {
    Idle,        // at rest
    Pulling,     // dragged past the edge: releasing now starts refreshing
    Refreshing,  // between beginRefreshing and endRefreshing
};

// What the pull-to-refresh header and the load-more footer share. Added as a subview of a
// scroll view, it follows that view's drags: pulled past its edge by more than its height and
// released, it begins refreshing. While refreshing it keeps itself in view by adding its height to
// the scroll view's content inset on its edge, and takes it away again when refreshing ends.
//
// The refreshing action runs at once when refreshing begins, by a drag or by a call. It is a plain
// function: capture the target weakly, or use setRefreshingTarget, which does.
class RefreshControl : public View, public ScrollViewObserver {
public:
    static constexpr double kHeight = 54;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshState::Refreshing; }

    void setRefreshingAction(std::function<void()> action) { action_ = std::move(action); }
    // Calls (target->*action)() while the target lives.
    template <typename T>
    void setRefreshingTarget(std::weak_ptr<T> target, void (T::*action)()) {
        action_ = [target = std::move(target), action] {
            if (auto strong = target.lock()) {
                ((*strong).*action)();
            }
        };
    }

    // Nothing when already refreshing.
    void beginRefreshing();
    // Nothing when not refreshing.
    void endRefreshing();

    // The scroll view it is attached to, or nullptr.
    ScrollView* scrollView() const;

    void observedScrollViewDidScroll(ScrollView& scrollView) override;
    void observedScrollViewWillEndDragging(ScrollView& scrollView) override;
    void observedScrollViewDidChangeContentSize(ScrollView& scrollView) override;

protected:
    RefreshControl();

    // Whether the scroll view is pulled past this control's edge far enough to refresh.
    virtual bool isPulledPastTrigger(const ScrollView& scrollView) const = 0;
    // Adds (or takes away) this control's height to the scroll view's inset on its edge.
    virtual void adjustInset(ScrollView& scrollView, double delta) = 0;
    // Puts the control at its edge of the content.
    virtual void place(ScrollView& scrollView) = 0;
    // Moves the scroll view to show the control when refreshing begins by a call.
    virtual void revealForRefreshing(ScrollView&) {}
    // Whether drags may start refreshing.
    virtual bool acceptsDrags() const { return true; }

    void didMoveToSuperview() override;
    std::string descriptionDetails() const override;

private:
    RefreshState state_ = RefreshState::Idle;
    std::function<void()> action_;
    bool insetApplied_ = false;
};

}  // namespace platform
