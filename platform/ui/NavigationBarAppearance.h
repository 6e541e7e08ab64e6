#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace platform {

// The look every navigation bar takes when it is made. The app sets it once at start-up, before
// its bars exist; bars made earlier keep the look they were made with. One per app environment.
struct NavigationBarAppearance {
    std::optional<Color> tintColor;
    // The bar's fill where it has no background image.
    std::optional<Color> barTintColor;
    std::optional<Font> titleFont;
    std::optional<Color> titleColor;
    // The image for the default bar metrics; empty for none.
    std::string backgroundImageName;

    // The current environment's appearance (a process-wide one without an environment).
    static NavigationBarAppearance& shared();

    bool operator==(const NavigationBarAppearance&) const = default;
};

}  // namespace platform
