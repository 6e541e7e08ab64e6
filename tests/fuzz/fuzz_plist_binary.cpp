// PropertyList::parse on binary property lists. The input always starts with "bplist00", so that
// every run reaches the binary reader; whatever it accepts must write in both formats, and read
// back the same from binary.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/PropertyList.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!bytes.starts_with("bplist00")) {
        bytes.insert(0, "bplist00");
    }
    const std::optional<platform::Value> value = platform::PropertyList::parse(bytes);
    if (value) {
        using Format = platform::PropertyList::Format;
        const std::optional<std::string> binary = platform::PropertyList::serialize(*value, Format::Binary);
        fuzz::check(binary.has_value());
        const std::optional<platform::Value> again = platform::PropertyList::parse(*binary);
        fuzz::check(again.has_value() && fuzz::sameValue(*again, *value));
        const std::optional<std::string> xml = platform::PropertyList::serialize(*value, Format::Xml);
        fuzz::check(xml.has_value() && platform::PropertyList::parse(*xml).has_value());
    }
    return 0;
}
