// KeyedArchive::unarchive on arbitrary bytes (binary or XML); whatever it accepts must archive
// and unarchive back the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/KeyedArchive.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<platform::Value> value = platform::KeyedArchive::unarchive(bytes);
    if (value) {
        const std::string archive = platform::KeyedArchive::archive(*value);
        fuzz::check(!archive.empty());
        const std::optional<platform::Value> again = platform::KeyedArchive::unarchive(archive);
        fuzz::check(again.has_value() && fuzz::sameValue(*again, *value));
    }
    return 0;
}
