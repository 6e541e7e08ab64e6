/*
 * Keeps one predicate per screen, held by a weak reference to the screen, that decides whether an
 * edge swipe may pop while that screen is on top. canSwipeBack consults these predicates, and
 * swipeBack pops through the base navigation controller.
 */
#include "platform/ui/SwipeBackNavigationController.h"

namespace platform {

void SwipeBackNavigationController::setSwipeBackAllowed(const std::shared_ptr<ViewController>& screen,
                                                        std::function<bool()> predicate) {
    // Every call also purges entries whose screen has died and drops this screen's old entry, so
    // each screen has at most one entry.
    std::erase_if(handOvers_, [&screen](const HandOver& handOver) {
        auto known = handOver.screen.lock();
        return !known || known == screen;
    });
    if (screen && predicate) {
        handOvers_.push_back(HandOver{screen, std::move(predicate)});
    }
}

bool SwipeBackNavigationController::canSwipeBack() {
    // Popping needs a screen below the top one.
    if (!swipeBackEnabled_ || viewControllers().size() < 2) {
        return false;
    }
    auto top = topViewController();
    for (const auto& handOver : handOvers_) {
        if (handOver.screen.lock() == top) {
            // A copy: the predicate may replace the hand-over list.
            auto allowed = handOver.allowed;
            return allowed();
        }
    }
    // A top screen with no entry can always be swiped back.
    return true;
}

bool SwipeBackNavigationController::swipeBack() {
    if (!canSwipeBack()) {
        return false;
    }
    // Only a pop that returns a controller counts as a swipe back.
    return popViewController(true) != nullptr;
}

}  // namespace platform
