#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Reading numbers out of text the way the phone platform's string readers do: only the
// beginning of the text counts, and a text that does not begin with a number reads as 0.
class NumberText {
public:
    // Leading white space, an optional sign, digits with an optional decimal point, an optional
    // exponent. "12abc" -> 12, ".5" -> 0.5, "1e" -> 1, "0x10" -> 0, "inf" -> 0, "" -> 0.
    static double leadingDouble(std::string_view text);

    // Leading white space, an optional sign, digits. "7.9" -> 7; clamps at the int64 limits.
    static std::int64_t leadingInteger(std::string_view text);

    // True when the text begins (after white space) with Y, y, T, t or a non-zero digit,
    // after an optional sign and leading zeros.
    static bool leadingBool(std::string_view text);

    // Shortest decimal text that reads back as the same double ("12", "1.5", "0.1").
    static std::string formatDouble(double value);
};

}  // namespace platform
