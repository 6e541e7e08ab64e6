#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/NavigationController.h"

namespace platform {

// A navigation controller the user can pop with a swipe from the left edge. swipeBack() plays
// such a swipe: it pops the top screen, animated, with the usual callbacks, when there is a
// screen to go back to and the swipe is enabled.
//
// Hand-over: a screen whose own horizontal paging would take the swipe installs a predicate with
// setSwipeBackAllowed; while that screen is on top, the swipe goes through only when the predicate
// holds (a paged scroll view answers "offset ≤ 0", so the swipe pops only from its first page).
// The predicate is dropped with its screen.
class SwipeBackNavigationController : public NavigationController {
public:
    bool isSwipeBackEnabled() const { return swipeBackEnabled_; }
    void setSwipeBackEnabled(bool enabled) { swipeBackEnabled_ = enabled; }

    // An empty predicate removes the screen's hand-over.
    void setSwipeBackAllowed(const std::shared_ptr<ViewController>& screen, std::function<bool()> predicate);

    // Whether a swipe now would pop.
    bool canSwipeBack();
    // Plays an edge swipe; true when it popped.
    bool swipeBack();

private:
    struct HandOver {
        std::weak_ptr<ViewController> screen;
        std::function<bool()> allowed;
    };

    bool swipeBackEnabled_ = true;
    std::vector<HandOver> handOvers_;
};

}  // namespace platform
