/*
 * Fills each "%@" in turn with the next value, copying the text between places as it is. With
 * {"a"}, "%@(%@)" gives "a()": the second place is skipped, and the rest ")" is copied.
 */
#include "platform/foundation/StringFormat.h"

namespace platform {

std::string StringFormat::filled(std::string_view format, std::initializer_list<std::string_view> values) {
    static constexpr std::string_view kPlace = "%@";
    std::string out;
    auto next = values.begin();
    std::size_t at = 0;
    while (at < format.size()) {
        const std::size_t place = format.find(kPlace, at);
        if (place == std::string_view::npos) {
            out += format.substr(at);
            break;
        }
        out += format.substr(at, place - at);
        if (next != values.end()) {
            out += *next++;
        }
        at = place + kPlace.size();
    }
    return out;
}

}  // namespace platform
