#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

namespace platform {
class Label;
}

namespace marlevo {

// What the parts of the app screen share: reading the detail and statistics replies, and their
// plain labels.
class AppDetailKit {
public:
    // A reply field shown as text: a text as it is, a number in decimal; none for a missing field
    // or any other kind.
    static std::optional<std::string> shownField(const platform::Value& reply, const char* key);
    // A reply field that must be a text; none otherwise.
    static std::optional<std::string> textField(const platform::Value& reply, const char* key);
    // A label on no background, in the font and (when given) the colour.
    static std::shared_ptr<platform::Label> label(platform::Rect frame, platform::Font font,
                                                  std::optional<platform::Color> color = std::nullopt);
};

}  // namespace marlevo
