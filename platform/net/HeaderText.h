#pragma once

#include <string_view>

namespace platform::detail {

// Redirects a transfer follows at most.
constexpr long kMaxRedirects = 10;

// The reading of HTTP reply header lines that the transfers share.
// The text without the blanks and tabs before it and the blanks, tabs and line ends after it.
std::string_view trimmedHeaderText(std::string_view text);
// Whether the two are equal, ASCII letters compared without case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
// Whether the text starts with the prefix, ASCII letters compared without case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace platform::detail
