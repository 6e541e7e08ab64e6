#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What kinds of user notification the app asks to show (a bitmask).
enum UserNotificationType : std::uint32_t {
    UserNotificationTypeNone = 0,
    UserNotificationTypeBadge = 1 << 0,
    UserNotificationTypeSound = 1 << 1,
    UserNotificationTypeAlert = 1 << 2,
};

// A button a notification can offer.
struct UserNotificationAction {
    enum class ActivationMode { Foreground, Background };

    std::string identifier;
    std::string title;
    ActivationMode activationMode = ActivationMode::Background;
    bool destructive = false;
    bool authenticationRequired = false;

    bool operator==(const UserNotificationAction&) const = default;
};

// A group of actions, with one list for the full (default) and one for the compact (minimal)
// presentation.
struct UserNotificationCategory {
    std::string identifier;
    std::vector<UserNotificationAction> defaultActions;
    std::vector<UserNotificationAction> minimalActions;

    bool operator==(const UserNotificationCategory&) const = default;
};

struct UserNotificationSettings {
    std::uint32_t types = UserNotificationTypeNone;
    std::vector<UserNotificationCategory> categories;

    bool operator==(const UserNotificationSettings&) const = default;
};

}  // namespace platform
