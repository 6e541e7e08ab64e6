#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/UserNotificationSettings.h"

namespace platform {

class Application;

// What the app does at each point of its life. Every method has a default that does nothing; the
// open-URL methods answer std::nullopt for "not answered", so the application can fall back to the
// older form.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Life cycle.
    virtual bool didFinishLaunchingWithOptions(Application&, const Value& /*options*/) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}

    // Another app (or the system) asks this one to open a URL.
    virtual std::optional<bool> openURL(Application&, const std::string& /*url*/,
                                        const std::string& /*sourceApplication*/,
                                        const Value& /*annotation*/) {
        return std::nullopt;
    }
    virtual std::optional<bool> handleOpenURL(Application&, const std::string& /*url*/) {
        return std::nullopt;
    }

    // Notifications.
    virtual void didRegisterUserNotificationSettings(Application&, const UserNotificationSettings&) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(
        Application&, const std::vector<std::uint8_t>& /*token*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                  const std::string& /*error*/) {}
    virtual void didReceiveRemoteNotification(Application&, const Value& /*payload*/) {}
    virtual void handleActionWithIdentifier(Application&, const std::string& /*identifier*/,
                                            const Value& /*payload*/, std::function<void()> completion) {
        if (completion) {
            completion();
        }
    }
};

}  // namespace platform
