#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/JsonDocument.h"
#include "platform/foundation/Value.h"

namespace platform {

// JSON text to and from Values. Integers stay integers, reals stay reals, texts stay texts.
class Json {
public:
    // Any JSON text (an object, an array or a bare scalar at the top); std::nullopt and a log line
    // for anything that is not JSON, including empty text and nesting deeper than kMaxDepth.
    static std::optional<Value> parse(std::string_view text);

    // A parsed element as the Value its text decodes to: integers stay integers, reals reals, of
    // two equal keys the last; a Missing element gives a null value.
    static Value value(const JsonElement& element);

    // Data becomes a base64 text and a date its seconds since 1970; non-finite reals become null.
    static std::string serialize(const Value& value);

    static constexpr int kMaxDepth = JsonDocument::kMaxDepth;
};

}  // namespace platform
