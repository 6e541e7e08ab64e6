#pragma once

namespace platform {

class ActionSheet;

// What an action sheet tells its delegate. Every method is optional; the defaults do nothing.
// Order for a tapped button: clickedButtonAtIndex, willDismissWithButtonIndex,
// didDismissWithButtonIndex.
class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;

    virtual void clickedButtonAtIndex(ActionSheet&, int) {}
    virtual void willDismissWithButtonIndex(ActionSheet&, int) {}
    virtual void didDismissWithButtonIndex(ActionSheet&, int) {}
};

}  // namespace platform
