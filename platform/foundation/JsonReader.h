#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace platform {

// Reads one JSON text (RFC 8259) straight into a Value, in one pass and with no intermediate
// document: texts without escapes are copied once, containers are filled in place. Strict: UTF-8
// only (a leading byte order mark is skipped), no comments, no trailing commas, nothing after the
// value but white space. Integers that fit 64 bits stay integers; other numbers become reals.
// Duplicate keys: the last one wins. Nesting deeper than maxDepth is refused, so hostile input
// cannot exhaust the stack here or later.
class JsonReader {
public:
    JsonReader(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

    // The value, or std::nullopt when the text is not JSON.
    std::optional<Value> read();

    // Where reading stopped, after read() failed.
    std::size_t errorPosition() const { return position_; }
    // read() failed because of nesting.
    bool tooDeep() const { return tooDeep_; }

private:
    bool readValue(Value& out, int depth);
    bool readObject(Value& out, int depth);
    bool readArray(Value& out, int depth);
    // After a member or an element: a comma (more follow) or the container's closing bracket.
    bool readSeparator(char close, bool& closed);
    bool readString(std::string& out);
    bool readEscape(std::string& out);
    bool skipUtf8Sequence();
    bool readHex4(std::uint32_t& out);
    bool readNumber(Value& out);
    bool readLiteral(std::string_view literal);
    void skipWhiteSpace();
    bool atEnd() const { return position_ >= text_.size(); }
    unsigned char peek() const { return static_cast<unsigned char>(text_[position_]); }

    std::string_view text_;
    int maxDepth_;
    std::size_t position_ = 0;
    bool tooDeep_ = false;
};

}  // namespace platform
