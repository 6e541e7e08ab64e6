#pragma once

#include <functional>
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace platform {

// Load-more: sits just below the end of the content; a drag that pushes the content up past its
// end by more than the footer's height and lets go begins refreshing. A hidden footer is not
// started by drags (a call still starts it).
class RefreshFooter : public RefreshControl {
public:
    RefreshFooter() = default;

    // Makes a footer, adds it to the scroll view and gives it the action.
    static std::shared_ptr<RefreshFooter> attach(ScrollView& scrollView, std::function<void()> action);
    // The footer attached to the scroll view, or nullptr.
    static RefreshFooter* of(const ScrollView& scrollView);

protected:
    bool isPulledPastTrigger(const ScrollView& scrollView) const override;
    void adjustInset(ScrollView& scrollView, double delta) override;
    void place(ScrollView& scrollView) override;
    bool acceptsDrags() const override { return !isHidden(); }
};

}  // namespace platform
