#pragma once

#include <functional>
#include <memory>

#include "platform/ui/RefreshControl.h"

namespace platform {

// Pull-to-refresh: sits just above the content; a drag that pulls the content down by more than
// its height and lets go begins refreshing, and the view settles with the header showing. Begun
// by a call, it scrolls the view (without animation) to show itself.
class RefreshHeader : public RefreshControl {
public:
    RefreshHeader() = default;

    // Makes a header, adds it to the scroll view and gives it the action.
    static std::shared_ptr<RefreshHeader> attach(ScrollView& scrollView, std::function<void()> action);
    // The header attached to the scroll view, or nullptr.
    static RefreshHeader* of(const ScrollView& scrollView);

protected:
    bool isPulledPastTrigger(const ScrollView& scrollView) const override;
    void adjustInset(ScrollView& scrollView, double delta) override;
    void place(ScrollView& scrollView) override;
    void revealForRefreshing(ScrollView& scrollView) override;
};

}  // namespace platform
