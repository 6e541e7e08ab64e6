#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform {

// XML and binary property lists. Decoding bad bytes gives std::nullopt and a log line; it never
// throws and never crashes.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // Either format, told apart by the "bplist00" header.
    static std::optional<Value> parse(std::string_view bytes);

    // std::nullopt when the value holds something a property list cannot hold (a null).
    static std::optional<std::string> serialize(const Value& value, Format format = Format::Xml);

    // Missing or unreadable files and bad contents give std::nullopt.
    static std::optional<Value> readFile(const std::filesystem::path& path);
    // Written atomically; false (and the old file intact) when the value cannot be written.
    static bool writeFile(const std::filesystem::path& path, const Value& value, Format format = Format::Xml);

    // A copy without the entries a property list cannot hold (nulls in dictionaries and arrays).
    static Value withoutNulls(const Value& value);

    // A copy that a property list can hold, for a store that must not fail on one bad value: NUL
    // characters are taken out of texts and keys (a key that then names an entry already there
    // is left out); nulls, texts that are not UTF-8, dates outside the years 1 to 9999 and
    // containers nested kMaxDepth levels deep are left out. When anything was cleaned or left
    // out, one warning line says how many values and names what (never the values themselves).
    // level is how deep the value will sit in its property list (0 for the top).
    static Value storable(const Value& value, std::string_view what, int level = 0);

    // Limits for decoding (and, for the depth, encoding): containers nested deeper than kMaxDepth,
    // more than kMaxNodes values (counting each use of a shared binary object) or more than
    // kMaxBytes of input are refused.
    static constexpr int kMaxDepth = 512;
    static constexpr std::size_t kMaxNodes = 1'000'000;
    static constexpr std::size_t kMaxBytes = 64u << 20;
};

}  // namespace platform
