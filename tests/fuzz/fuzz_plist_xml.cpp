// PropertyList::parse on XML text; whatever it accepts must write as XML and read back the same.
// Texts holding characters XML cannot hold are written with U+FFFD in their place: then what is
// read back must itself write as XML and read back the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/foundation/PropertyList.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.starts_with("bplist00")) {
        return 0;  // fuzz_plist_binary's part
    }
    const std::optional<platform::Value> value = platform::PropertyList::parse(text);
    if (value) {
        const std::optional<std::string> xml =
            platform::PropertyList::serialize(*value, platform::PropertyList::Format::Xml);
        fuzz::check(xml.has_value());
        const std::optional<platform::Value> again = platform::PropertyList::parse(*xml);
        fuzz::check(again.has_value());
        if (xml->find("\xEF\xBF\xBD") == std::string::npos) {
            fuzz::check(fuzz::sameValue(*again, *value));
        } else {
            const std::optional<std::string> rewritten =
                platform::PropertyList::serialize(*again, platform::PropertyList::Format::Xml);
            fuzz::check(rewritten.has_value());
            const std::optional<platform::Value> third = platform::PropertyList::parse(*rewritten);
            fuzz::check(third.has_value() && fuzz::sameValue(*third, *again));
        }
    }
    return 0;
}
