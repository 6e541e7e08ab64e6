#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace platform {

// A modal alert: an optional title, a message and a row or column of buttons in a box, over a
// dimmed layer that covers the key window and takes every touch meant for the views below.
//
// Button indices follow the platform: the cancel button is index 0 when there is one, then the
// other buttons in the order given (or added). Without a cancel button the first other button is 0.
//
// show() puts the alert on the environment's list of pending alerts and on the key window, above
// everything there; several alerts may be pending, the newest on top. A pending alert is kept
// alive by the list until it is dismissed. The delegate is not owned.
//
// A tap of one of the alert's buttons (Button::tap, or pressButton) calls the delegate's
// clickedButtonAtIndex, then dismisses the alert. dismiss(index, animated) dismisses without a
// click. Main thread only.
class AlertView : public View {
public:
    // How long an animated dismissal fades.
    static constexpr double kFadeDuration = 0.2;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Adds a button after the others and returns its index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(buttonTitles_.size()); }
    // The title of the button at the index; nullopt outside the buttons.
    std::optional<std::string> buttonTitleAtIndex(int index) const;
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return cancelButtonIndex_; }
    // The button view that draws the button at the index, or nullptr.
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    // Joins the pending alerts and covers the key window (when there is one). A pending alert
    // shown again stays where it is.
    void show();
    bool isVisible() const;

    // Takes the alert away: willDismiss, off the pending list, then (at once, or after the fade)
    // off the window and didDismiss. Nothing when the alert is not pending.
    void dismiss(int buttonIndex, bool animated);

    // Test and console driver: a tap of the button at the index, or of the first button with the
    // title. False (and nothing happens) when the alert is not pending or has no such button.
    bool pressButton(int index);
    bool pressButton(const std::string& title);

    // The pending alerts of the current environment, oldest first (the newest is on top).
    static std::vector<std::shared_ptr<AlertView>> pending();
    // The newest pending alert, or nullptr.
    static std::shared_ptr<AlertView> top();

    void layoutSubviews() override;

protected:
    std::string descriptionDetails() const override;

private:
    void rebuildButtons();
    void finishDismissal(int buttonIndex);

    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelButtonIndex_ = -1;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<Button>> buttons_;
    // Counts show calls, so that a fade begun before the last show does not take the view away.
    int shows_ = 0;
};

}  // namespace platform
