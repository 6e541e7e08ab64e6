#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/foundation/JsonElement.h"

namespace platform {

// One JSON text (RFC 8259) parsed whole; its elements are views into it, valid while it lives
// (moving the document keeps them valid). Strict: UTF-8 only (a leading byte order mark is
// skipped), no comments, no trailing commas, nothing after the value but white space, a raw NUL
// byte anywhere refused. Integers that fit 64 bits signed stay integers; other numbers are reals,
// and a number too large for a double is refused. Of two equal keys the last wins. Nesting deeper
// than kMaxDepth is refused, so hostile input cannot exhaust the stack of whoever walks it.
class JsonDocument {
public:
    static constexpr int kMaxDepth = 512;

    // std::nullopt and a log line for a text that is not JSON.
    static std::optional<JsonDocument> parse(std::string_view text);

    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    JsonElement root() const;

private:
    struct Storage;

    explicit JsonDocument(std::unique_ptr<Storage> storage);

    std::unique_ptr<Storage> storage_;
};

}  // namespace platform
