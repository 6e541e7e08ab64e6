#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonPanel.h"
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
class AlertView : public ButtonPanel<AlertView, AlertViewDelegate> {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);

    // Adds a button after the others and returns its index.
    int addButtonWithTitle(std::string title);

    // Joins the pending alerts and covers the key window (when there is one). A pending alert
    // shown again stays where it is.
    void show();

    void layoutSubviews() override;

    bool isOverlay() const override { return true; }
    // "!! title: message  [button]  [button]" while it is pending.
    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;
    void styleButton(Button& button, int index) override;

private:
    std::string title_;
    std::string message_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
};

}  // namespace platform
