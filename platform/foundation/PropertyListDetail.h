#pragma once

// Shared between the property-list and keyed-archive codecs; not for other callers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// PropertyList::serialize without the log line of a failure (texts cleaned for XML still get
// theirs). With writeUids, every one-key dictionary {"CF$UID": n} is written as a UID.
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

inline constexpr std::string_view kBinaryMagic = "bplist00";

inline std::uint64_t readBigEndian(const unsigned char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The checks made before libplist sees any input: an XML property list (without byte-order mark,
// PropertyListXmlInput.cpp) or a binary one (PropertyListBinaryInput.cpp) must be well formed and
// within PropertyList's limits.
// On success, values is the number of values (keys not counted) libplist must then read.
bool checkXml(std::string_view text, std::size_t& values, std::string& error);
bool checkBinary(std::string_view bytes, std::size_t& values, std::string& error);

// What both writers (libplist's XML one and BinaryPropertyListWriter.cpp) refuse, and where:
// "a null at /list[2]/name".
class WriterBase {
public:
    std::string error() const {
        std::string where;
        for (auto it = failurePath_.rbegin(); it != failurePath_.rend(); ++it) {
            where += *it;
        }
        return error_ + (where.empty() ? " at the top" : " at " + where);
    }

protected:
    bool fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    // Records the path on the way back up from a failure, so that success costs nothing.
    bool failedBelow(std::string step) {
        failurePath_.push_back(std::move(step));
        return false;
    }
    // The checks on one value (not its contents) that both formats share.
    bool check(const Value& value, int depth) {
        switch (value.kind()) {
            case Value::Kind::Null:
                return fail("a null (a property list cannot hold null)");
            case Value::Kind::String:
                return isPlainUtf8(*value.asString()) || fail("text that is not UTF-8 or holds NUL");
            case Value::Kind::Date:
                return isSupportedDate(value.asDate()->secondsSince1970) ||
                       fail("a date outside the years 1 to 9999");
            case Value::Kind::Array:
            case Value::Kind::Dictionary:
                if (depth >= PropertyList::kMaxDepth) {
                    return fail("nesting deeper than " + std::to_string(PropertyList::kMaxDepth) + " levels");
                }
                if (const Value::Dictionary* dictionary = value.asDictionary()) {
                    for (const auto& [key, item] : *dictionary) {
                        if (!isPlainUtf8(key)) {
                            failedBelow("/" + key);
                            return fail("a key that is not UTF-8 or holds NUL");
                        }
                    }
                }
                return true;
            default:
                return true;
        }
    }

private:
    std::string error_;
    std::vector<std::string> failurePath_;
};

// A binary property list (BinaryPropertyListWriter.cpp); with writeUids, every one-key dictionary
// {"CF$UID": n} is written as a UID.
bool writeBinary(const Value& value, bool writeUids, std::string& out, std::string& error);

}  // namespace platform::plistdetail
