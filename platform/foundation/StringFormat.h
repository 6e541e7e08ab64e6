#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// The platform's object formats: each "%@" of the format takes the next value, in order.
class StringFormat {
public:
    // "%@(%@)" with {"a", "3"} -> "a(3)". A place without a value prints "" (never "(null)");
    // values beyond the places are left out; the rest of the format is copied as it is.
    static std::string filled(std::string_view format, std::initializer_list<std::string_view> values);
};

}  // namespace platform
