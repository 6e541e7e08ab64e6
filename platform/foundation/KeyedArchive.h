#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform {

// Keyed archives in the platform's keyed-archiver layout: a property list with "$archiver",
// "$version", "$top" {"root": UID} and "$objects" ("$null" first, then the objects, each container
// naming its class entry {"$classname", "$classes"}). Written as a binary property list.
class KeyedArchive {
public:
    static std::string archive(const Value& root);

    // Accepts binary and XML archives, and a UID written as {"CF$UID": n}. Corrupt or hostile
    // bytes (bad references, cycles, wrong kinds) give std::nullopt and a log line.
    static std::optional<Value> unarchive(std::string_view bytes);
};

}  // namespace platform
