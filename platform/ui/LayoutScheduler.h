#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace platform {

class View;

// Runs the layout pass of views that asked for one, at the end of the main run loop's turn.
// Views that are not in a window wait until they join one.
class LayoutScheduler {
public:
    explicit LayoutScheduler(RunLoop& loop);
    ~LayoutScheduler();
    LayoutScheduler(const LayoutScheduler&) = delete;
    LayoutScheduler& operator=(const LayoutScheduler&) = delete;

    // Asks the current app environment's scheduler to lay the view out; nothing happens without
    // an environment or for a view not owned by a std::shared_ptr.
    static void schedule(View& view);

private:
    void runPass();

    RunLoop& loop_;
    RunLoop::TurnEndObserverId observer_;
    std::vector<std::weak_ptr<View>> pending_;
};

}  // namespace platform
