#pragma once

#include <string_view>

#include "platform/ui/Color.h"

namespace marlevo {

// Every colour of the app is written as six hexadecimal digits ("f3f3f3", "#316cbc").
//
// The text is read as platform::Color::fromHexString reads it (trimmed, any case, an optional
// leading "#"): exactly six hexadecimal digits name the colour (alpha 1); anything else is white.
platform::Color colorWithHexString(std::string_view text);

// Price colours: grey "c1c1c1" when the price is "--" or "0" or equals the reference, red
// "#ff4746" above it, green "77d850" below. Numbers are read by their leading floating-point
// number (0 when there is none).
platform::Color colorWithSETPRICE(std::string_view referencePrice, std::string_view price);
// The same colours for a change: grey for "--", "0" or a zero change, red above 0, green below.
platform::Color colorWithRAISELOSE(std::string_view change);

}  // namespace marlevo
