/*
 * Lays a bar along the bottom edge of a container view and moves it off and back on. Its frame is
 * set once from the container at construction, attaching adds it to that container, and hide
 * shifts it vertically with or without animation.
 */
#include "src/App/Base/BottomTabBarView.h"

#include <utility>

#include "platform/ui/Animation.h"

namespace marlevo {

namespace {

platform::Rect barFrame(const std::shared_ptr<platform::View>& container) {
    // With no container the frame is all zero, so the bar starts at y equal to minus kBarHeight
    // with no width.
    const platform::Rect frame = container ? container->frame() : platform::Rect();
    return platform::Rect(0, frame.height() - BottomTabBarView::kBarHeight, frame.width(),
                          BottomTabBarView::kBarHeight);
}

}  // namespace

BottomTabBarView::BottomTabBarView(std::vector<std::string> strings,
                                   const std::shared_ptr<platform::View>& containerView)
    : platform::View(barFrame(containerView)), strings_(std::move(strings)), containerView_(containerView) {}

void BottomTabBarView::attachToContainerView() {
    // A bar already in a view hierarchy is left where it is, so calling this twice adds it only
    // once.
    if (superview()) {
        return;
    }
    if (auto container = containerView()) {
        container->addSubview(std::static_pointer_cast<BottomTabBarView>(shared_from_this()));
    }
}

void BottomTabBarView::hide(bool hide, bool animated, std::function<void()> animationCompletion) {
    const auto container = containerView();
    // Without a container, the bar's own bottom edge stands in for the container's height.
    const double containerHeight = container ? container->frame().height() : frame().maxY();
    platform::Rect target = frame();
    // For a 568-high container, hiding puts the top edge at 568 + kBarHeight, below the bottom,
    // and showing puts it at 568 - kBarHeight.
    target.origin.y = hide ? containerHeight + kBarHeight : containerHeight - kBarHeight;
    if (!animated) {
        setFrame(target);
        if (animationCompletion) {
            animationCompletion();
        }
        return;
    }
    platform::Animation::animate(
        kDefaultAnimationSeconds, 0, platform::AnimationCurve::EaseOut, [this, target] { setFrame(target); },
        [completion = std::move(animationCompletion)](bool finished) {
            // The completion runs only for an animation that finished, whereas the non-animated
            // path calls it at once.
            if (finished && completion) {
                completion();
            }
        });
}

}  // namespace marlevo
