#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/Button.h"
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
class ActionSheet : public View {
public:
    // How long an animated dismissal fades.
    static constexpr double kFadeDuration = 0.2;

    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {},
                std::optional<std::string> cancelButtonTitle = std::nullopt,
                std::optional<std::string> destructiveButtonTitle = std::nullopt,
                std::vector<std::string> otherButtonTitles = {});
    ~ActionSheet() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }

    // Adds a button after the other buttons (before the cancel button) and returns its index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    std::optional<std::string> buttonTitleAtIndex(int index) const;
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    // -1 when there is none.
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    int destructiveButtonIndex() const { return destructiveButtonIndex_; }
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    // Joins the pending sheets and covers the view's window. A pending sheet stays where it is.
    void showInView(View& view);
    bool isVisible() const;

    // Takes the sheet away: willDismiss, off the pending list, then (at once, or after the fade)
    // off the screen and didDismiss. Nothing when the sheet is not pending.
    void dismiss(int buttonIndex, bool animated);

    // Test and console driver: a tap of the button at the index, or of the first button with the
    // title. False (and nothing happens) when the sheet is not pending or has no such button.
    bool pressButton(int index);
    bool pressButton(const std::string& title);

    // The pending sheets of the current environment, oldest first.
    static std::vector<std::shared_ptr<ActionSheet>> pending();
    static std::shared_ptr<ActionSheet> top();

    void layoutSubviews() override;

protected:
    std::string descriptionDetails() const override;

private:
    void rebuildButtons();
    void finishDismissal(int buttonIndex);

    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelButtonIndex_ = -1;
    int destructiveButtonIndex_ = -1;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> titleLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    // Counts show calls, so that a fade begun before the last show does not take the view away.
    int shows_ = 0;
};

}  // namespace platform
