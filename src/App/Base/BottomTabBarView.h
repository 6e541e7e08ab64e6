#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace marlevo {

// The bar of titled buttons along the bottom edge of a container view (the window in the shell).
// Screens slide it away and back with hide().
class BottomTabBarView : public platform::View {
public:
    static constexpr double kBarHeight = 52;
    static constexpr double kDefaultAnimationSeconds = 0.2;

    // A bar across the bottom 52 points of the container, as its frame is now. The container is
    // not owned.
    BottomTabBarView(std::vector<std::string> strings, const std::shared_ptr<platform::View>& containerView);

    std::shared_ptr<platform::View> containerView() const { return containerView_.lock(); }
    // Adds the bar to its container, unless it is already in a view.
    void attachToContainerView();

    // Slides the bar off the container's bottom edge (its top 52 points below it) or back onto it.
    // Animated, the completion runs when the slide has finished and not when it was interrupted;
    // otherwise the frame is set and the completion runs before this returns.
    void hide(bool hide, bool animated, std::function<void()> animationCompletion);

private:
    std::vector<std::string> strings_;
    std::weak_ptr<platform::View> containerView_;
};

}  // namespace marlevo
