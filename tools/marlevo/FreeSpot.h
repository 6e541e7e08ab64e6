#pragma once

#include <optional>

#include "platform/ui/Geometry.h"

namespace platform {
class View;
class Window;
}  // namespace platform

namespace marlevo::console {

// A spot of a screen beside a field where a finger lands on the screen's own ground: inside the
// screen's view, with room around it, on no control and no text input, not on the keyboard, and
// where a tap recogniser of the screen takes a single tap (the one a screen puts the keyboard away
// with). Looked for straight below, above, right and left of the field first (the nearest wins),
// then anywhere on the screen, nearest the field.
class FreeSpot {
public:
    // The spot nearest the field, in the screen view's coordinates (whole points), or nullopt when
    // the screen has none.
    static std::optional<platform::Point> near(platform::Window& window, platform::View& screenView,
                                               const platform::View& field);
};

}  // namespace marlevo::console
