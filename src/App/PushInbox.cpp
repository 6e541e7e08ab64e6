/*
 * Routes pushed message payloads into the shared notification list and onto the screen. A launch
 * payload is stored unread as the message to show. A payload arriving while the app is awake
 * raises an alert whose buttons, relayed to clickedButtonAtIndex, either show it or store it
 * unread; one arriving otherwise is stored and shown at once. Presenting needs the screen returned
 * by the presenter callback, so messages that come before it exists wait in pendingMessages_ until
 * showPendingMessages runs.
 */
#include "src/App/PushInbox.h"

#include <string>

#include "platform/foundation/Log.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Core/State/PushMessage.h"
#include "src/UI/User/MessageDetailViewController.h"

namespace marlevo {

using platform::Value;

namespace {

constexpr char kPushAlertTitle[] = "通知";
constexpr char kInboxCancelButton[] = "取消";
constexpr char kPushViewButton[] = "查看";
constexpr int kPushViewIndex = 1;
constexpr int kPushCancelIndex = 0;

}  // namespace

void PushInbox::recordLaunchMessage(const Value& options) {
    // Only a dictionary under the platform's remote-notification launch key counts; anything else
    // leaves the state untouched.
    const Value& payload = options[platform::Application::kLaunchOptionsRemoteNotificationKey];
    if (!payload.isDictionary()) {
        return;
    }
    // Unread until the Home screen shows it.
    auto message = std::make_shared<Value>(payload);
    PushMessage::setRead(*message, false);
    ManagerGlobeUntil::sharedManager().setCurrentShowMsgDic(message);
    storeMessage(message);
}

void PushInbox::receive(const Value& payload, std::weak_ptr<platform::AlertViewDelegate> alertDelegate) {
    if (!payload.isDictionary()) {
        platform::Log::warning("pushed message ignored: the payload is not a dictionary");
        return;
    }
    auto message = std::make_shared<Value>(payload);
    // Not awake: no alert, the message is stored and then shown or queued straight away.
    if (!ManagerGlobeUntil::sharedManager().appIsWake()) {
        storeAndShowMessage(message);
        return;
    }
    pushMsgDic_ = message;
    auto alert = platform::View::make<platform::AlertView>(kPushAlertTitle, PushMessage::alertText(*message),
                                                           std::move(alertDelegate), kInboxCancelButton,
                                                           std::vector<std::string>{kPushViewButton});
    alert->setTag(kAlertTag);
    // The list holds alerts weakly; entries whose alert no longer exists are dropped before the
    // new one is added.
    std::erase_if(pushAlerts_, [](const auto& entry) { return entry.first.expired(); });
    pushAlerts_.emplace_back(alert, message);
    alert->show();
}

void PushInbox::clickedButtonAtIndex(platform::AlertView& alertView, int buttonIndex) {
    Message message;
    // One pass removes the pressed alert's entry, keeping its message, together with any entry
    // whose alert no longer exists.
    std::erase_if(pushAlerts_, [&](const auto& entry) {
        const auto alert = entry.first.lock();
        if (alert.get() == &alertView) {
            message = entry.second;
            return true;
        }
        return !alert;
    });
    // Not an alert this inbox raised, or already handled: nothing to do. A button index other than
    // 0 or 1 only drops the entry.
    if (!message) {
        return;
    }
    if (buttonIndex == kPushViewIndex) {
        storeAndShowMessage(message);
    } else if (buttonIndex == kPushCancelIndex) {
        PushMessage::setRead(*message, false);
        storeMessage(message);
    }
}

void PushInbox::storeMessage(const Message& message) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.notifactionMsgListArr().push_back(message);
    state.updataNotificationListData();
}

void PushInbox::storeAndShowMessage(const Message& message) {
    const std::shared_ptr<platform::ViewController> presenter = presenter_();
    // Read only when it can be presented now; that read mark is stored with it.
    PushMessage::setRead(*message, presenter != nullptr);
    storeMessage(message);
    if (presenter) {
        presentMessage(message, *presenter);
    } else {
        pendingMessages_.push_back(message);
    }
}

void PushInbox::showPendingMessages() {
    const std::shared_ptr<platform::ViewController> presenter = presenter_();
    if (pendingMessages_.empty() || !presenter) {
        return;
    }
    for (const Message& message : pendingMessages_) {
        // Marked read before the notification list data is updated. The queue is then emptied by
        // exchange, so each waiting message is presented once.
        PushMessage::setRead(*message, true);
    }
    ManagerGlobeUntil::sharedManager().updataNotificationListData();
    for (const Message& message : std::exchange(pendingMessages_, {})) {
        presentMessage(message, *presenter);
    }
}

void PushInbox::presentMessage(const Message& message, platform::ViewController& presenter) {
    auto detail = platform::ViewController::make<MessageDetailViewController>();
    detail->setMsgDic(message);
    detail->setIsPush(false);
    // Wrapped in its own navigation controller and presented over the presenter, animated.
    presenter.presentViewController(platform::NavigationController::withRoot(detail), true);
}

}  // namespace marlevo
