#pragma once

namespace platform {

class AlertView;

// What an alert tells its delegate. Every method is optional; the defaults do nothing.
// Order for a tapped button: clickedButtonAtIndex, willDismissWithButtonIndex,
// didDismissWithButtonIndex.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;

    virtual void clickedButtonAtIndex(AlertView&, int) {}
    virtual void willDismissWithButtonIndex(AlertView&, int) {}
    virtual void didDismissWithButtonIndex(AlertView&, int) {}
};

}  // namespace platform
