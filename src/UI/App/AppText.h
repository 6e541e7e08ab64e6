#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace marlevo {

// The catalogue's display texts: formats with "%@" places filled in order.
class AppText {
public:
    // Each "%@" takes the next value; places without a value print "" (never "(null)").
    static std::string filled(std::string_view format, std::initializer_list<std::string_view> values);
};

}  // namespace marlevo
