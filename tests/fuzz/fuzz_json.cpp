// Json::parse on arbitrary bytes; whatever it accepts must serialize and read back the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/Json.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<platform::Value> value = platform::Json::parse(text);
    if (value) {
        const std::optional<platform::Value> again = platform::Json::parse(platform::Json::serialize(*value));
        fuzz::check(again.has_value() && fuzz::sameValue(*again, *value));
    }
    return 0;
}
