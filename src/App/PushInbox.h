#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform {
class AlertView;
class AlertViewDelegate;
class ViewController;
}  // namespace platform

namespace marlevo {

// Pushed messages as they arrive: the message a launch was opened with, messages received while
// the app is active (announced by an alert, tag 57, that offers to show them) and messages received
// while it is not (stored and shown at once, or once the shell exists). Every message is stored
// with its read mark. The application's delegate owns one and answers its alerts.
class PushInbox {
public:
    using Message = std::shared_ptr<platform::Value>;
    // The screen messages are presented on: the shell's root, or nullptr while there is no shell.
    using Presenter = std::function<std::shared_ptr<platform::ViewController>()>;

    static constexpr int kAlertTag = 57;

    explicit PushInbox(Presenter presenter) : presenter_(std::move(presenter)) {}

    // Records the push payload of the launch options as the message the Home screen shows.
    void recordLaunchMessage(const platform::Value& options);
    // A message pushed while the app runs; the alert announcing it answers to alertDelegate.
    void receive(const platform::Value& payload, std::weak_ptr<platform::AlertViewDelegate> alertDelegate);
    // A button of a push alert was pressed.
    void clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex);
    // Shows the messages that waited for the shell.
    void showPendingMessages();

    // The message of the last push alert; nullptr before the first.
    const Message& pushMsgDic() const { return pushMsgDic_; }
    // Messages opened before the shell existed, waiting to be shown on it.
    const std::vector<Message>& pendingMessages() const { return pendingMessages_; }

private:
    // Stores the message and shows it: read, on the shell at once; unread, and shown once the
    // shell exists, while the splash is up.
    void storeAndShowMessage(const Message& message);
    void storeMessage(const Message& message);
    void presentMessage(const Message& message, platform::ViewController& presenter);

    Presenter presenter_;
    Message pushMsgDic_;
    // Each open push alert with the message it announces.
    std::vector<std::pair<std::weak_ptr<platform::AlertView>, Message>> pushAlerts_;
    std::vector<Message> pendingMessages_;
};

}  // namespace marlevo
