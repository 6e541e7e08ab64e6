/*
 * Queues views for layout and lays them out when the main run loop's turn ends. schedule stores a
 * weak reference in the app environment's one scheduler, which is created on first use over the
 * environment's main loop. The constructor registers runPass as the loop's turn-end observer and
 * the destructor removes it, so the loop never calls a destroyed scheduler.
 */
#include "platform/ui/LayoutScheduler.h"

#include "platform/foundation/AppEnvironment.h"
#include "platform/ui/View.h"

namespace platform {

LayoutScheduler::LayoutScheduler(RunLoop& loop)
    : loop_(loop), observer_(loop.addTurnEndObserver([this] { runPass(); })) {}

LayoutScheduler::~LayoutScheduler() {
    loop_.removeTurnEndObserver(observer_);
}

void LayoutScheduler::schedule(View& view) {
    if (!AppEnvironment::exists()) {
        return;
    }
    std::weak_ptr<View> weak = view.weak_from_this();
    // A view not owned by a std::shared_ptr has no weak reference to hold, so it is not queued.
    if (weak.expired()) {
        return;
    }
    AppEnvironment& env = AppEnvironment::current();
    auto& scheduler =
        env.singleton<LayoutScheduler>([&] { return std::make_shared<LayoutScheduler>(env.mainLoop()); });
    scheduler.pending_.push_back(std::move(weak));
}

void LayoutScheduler::runPass() {
    // Layout may ask for more layout; that waits for the next turn.
    std::vector<std::weak_ptr<View>> views;
    views.swap(pending_);
    for (const auto& weak : views) {
        // Views freed since they were queued are skipped, and layoutIfNeeded runs only for views
        // that are in a window.
        if (auto view = weak.lock(); view && view->window() != nullptr) {
            view->layoutIfNeeded();
        }
    }
}

}  // namespace platform
