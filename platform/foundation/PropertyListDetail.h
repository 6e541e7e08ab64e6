#pragma once

// Shared between the property-list and keyed-archive codecs; not for other callers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Value.h"

namespace platform::plistdetail {

// A UID (the keyed archiver's object reference) reads as the one-key dictionary {"CF$UID": n}, in
// both formats: that is what an XML property list spells it as.
inline constexpr std::string_view kUidKey = "CF$UID";

// The UID a one-key dictionary {"CF$UID": n} stands for (n an integer from 0 to 2^32 - 1).
std::optional<std::uint64_t> uidOf(const Value& value);
Value makeUid(std::uint64_t uid);

// PropertyList::parse without the log line; error tells why when the result is std::nullopt.
std::optional<Value> parse(std::string_view bytes, std::string& error);

// PropertyList::serialize without the log line. With writeUids, every one-key dictionary
// {"CF$UID": n} is written as a UID.
std::optional<std::string> serialize(const Value& value, PropertyList::Format format, bool writeUids,
                                     std::string& error);

// Well-formed UTF-8 without NUL characters: what a property-list text may hold.
bool isPlainUtf8(std::string_view text);

// Seconds between 1970-01-01 and 2001-01-01, the reference date of property lists and archives.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

// Dates that are read and written: the years 1 to 9999 (so that the XML form has a year of at
// most four digits). Seconds since 1970.
inline bool isSupportedDate(double secondsSince1970) {
    return secondsSince1970 >= -62135596800.0 && secondsSince1970 < 253402300800.0;
}

}  // namespace platform::plistdetail
