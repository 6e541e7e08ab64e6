#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonPanel.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

// A column of choices that rises from the bottom, over a dimmed layer that covers the window of
// the view it is shown in (or that view, when it is in no window) and takes every touch meant for
// the views below.
//
// Button indices follow the platform: the destructive button is index 0 when there is one, then
// the other buttons in the order given (or added), and the cancel button last.
//
// showInView puts the sheet on the environment's list of pending sheets, which keeps it alive
// until it is dismissed; several may be pending, the newest on top. The delegate is not owned.
//
// A tap of one of the sheet's buttons (Button::tap, or pressButton) calls the delegate's
// clickedButtonAtIndex, then dismisses the sheet. dismiss(index, animated) dismisses without a
// click and passes any index on to the will/did-dismiss calls. Main thread only.
class ActionSheet : public ButtonPanel<ActionSheet, ActionSheetDelegate> {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {},
                std::optional<std::string> cancelButtonTitle = std::nullopt,
                std::optional<std::string> destructiveButtonTitle = std::nullopt,
                std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    // Adds a button after the other buttons (before the cancel button) and returns its index.
    int addButtonWithTitle(std::string title);
    // -1 when there is none.
    int destructiveButtonIndex() const { return destructiveButtonIndex_; }

    // Joins the pending sheets and covers the view's window. A pending sheet stays where it is.
    void showInView(View& view);

    void layoutSubviews() override;

    bool isOverlay() const override { return true; }
    // "!! title: message  [button]  [button]" while it is pending.
    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;
    void styleButton(Button& button, int index) override;

private:
    std::string title_;
    int destructiveButtonIndex_ = -1;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace platform
