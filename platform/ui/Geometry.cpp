/*
 * Formats a Rect as "{{x, y}, {w, h}}", passing each of its four numbers through
 * NumberText::formatDouble.
 */
#include "platform/ui/Geometry.h"

#include "platform/foundation/NumberText.h"

namespace platform {

std::string Rect::description() const {
    auto n = [](double v) { return NumberText::formatDouble(v); };
    return "{{" + n(origin.x) + ", " + n(origin.y) + "}, {" + n(size.width) + ", " + n(size.height) + "}}";
}

}  // namespace platform
