#pragma once

#include <optional>

namespace platform {
class Button;
}

namespace marlevo {

class BottomTabBarView;

// What the bottom tab bar tells its delegate. didSelectedAtIndex is required; every
// other method is optional: a notice's default does nothing, an answer's default is std::nullopt
// ("not answered"), on which the bar uses its fallback of 0.2 s.
class BottomTabBarViewDelegate {
public:
    virtual ~BottomTabBarViewDelegate() = default;

    // An item other than the selected one was selected; sent right after its slide has started,
    // with the index already stored.
    virtual void didSelectedAtIndex(BottomTabBarView& filterView, int index) = 0;

    // The already selected item was selected again (no slide, no didSelectedAtIndex).
    virtual void filterViewSelectedCurrentButton(platform::Button& /*button*/) {}
    // The duration in seconds of the selection slide.
    virtual std::optional<double> filterViewSelectionAnimationSpeed(BottomTabBarView& /*filterView*/) {
        return std::nullopt;
    }
    // Just before the selection slide starts.
    virtual void filterViewSelectionAnimationDidBegin(BottomTabBarView& /*filterView*/) {}
    // When the selection slide has finished; not when it was interrupted.
    virtual void filterViewSelectionAnimationDidEnd(BottomTabBarView& /*filterView*/) {}
    // The duration in seconds of an animated hide or show.
    virtual std::optional<double> filterViewDisplayAnimatioSpeed(BottomTabBarView& /*filterView*/) {
        return std::nullopt;
    }
};

}  // namespace marlevo
