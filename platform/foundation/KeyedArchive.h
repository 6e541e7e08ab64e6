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
    // Nulls are archived as the "$null" reference. Empty (and a log line) when the value cannot be
    // archived: nesting deeper than PropertyList::kMaxDepth, text that is not UTF-8, a date
    // outside the years 1 to 9999.
    static std::string archive(const Value& root);

    // Accepts binary and XML archives, and a UID written as {"CF$UID": n}. Corrupt or hostile
    // bytes (bad references, cycles, wrong kinds, a tree past PropertyList's limits once shared
    // objects expand) give std::nullopt and a log line. Objects of classes other than the
    // collections, strings, data, dates and NSNull decode to a dictionary of their fields.
    static std::optional<Value> unarchive(std::string_view bytes);
};

}  // namespace platform
