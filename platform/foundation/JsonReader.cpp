/*
 * Reads one JSON text straight into a Value by recursive descent over a single byte position,
 * which each reader advances past what it accepts. read wants one value with only white space
 * around it; readValue picks a reader by the first byte, readObject and readArray call back into
 * it with their depth, readString decodes escapes and checks UTF-8, and readNumber gives an int64
 * where it fits and a double otherwise. Any failure returns false up the chain with the Value
 * partly built, and read answers std::nullopt.
 */
#include "platform/foundation/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

namespace platform {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Encodes a code point up to U+10FFFF in one to four bytes: 0xE9 gives 0xC3 (0xC0 | 0xE9 >> 6)
// then 0xA9 (0x80 | 0x29). Lone surrogates never arrive here, as readEscape refuses them.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The decimal exponent of a number's first significant digit, for telling an overflow from an
// underflow; the exponent saturates far beyond any double's range.
long long magnitude(std::string_view integer, std::string_view fraction, long long exponent) {
    // Example: 12.5e400 has integer "12", so 2 - 1 + 400 = 401, an overflow; 0.005e-400 has its
    // first non-zero fraction digit at 2, so -2 - 1 - 400 = -403, an underflow.
    if (integer != "0") {
        return static_cast<long long>(integer.size()) - 1 + exponent;
    }
    const std::size_t firstNonZero = fraction.find_first_not_of('0');
    return -static_cast<long long>(firstNonZero) - 1 + exponent;
}

}  // namespace

std::optional<Value> JsonReader::read() {
    // Only a byte order mark at the very start is stepped over; one between tokens is refused like
    // any other stray byte.
    if (text_.starts_with(kByteOrderMark)) {
        position_ = kByteOrderMark.size();
    }
    Value value;
    skipWhiteSpace();
    if (!readValue(value, 0)) {
        return std::nullopt;
    }
    skipWhiteSpace();
    if (!atEnd()) {
        return std::nullopt;
    }
    return value;
}

void JsonReader::skipWhiteSpace() {
    while (!atEnd()) {
        const unsigned char c = peek();
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
            return;
        }
        ++position_;
    }
}

bool JsonReader::readValue(Value& out, int depth) {
    if (atEnd()) {
        return false;
    }
    // Anything not matched here, a stray ']' or a letter among them, goes to readNumber, which
    // refuses whatever does not start with '-' or a digit.
    switch (peek()) {
        case '{':
            return readObject(out, depth + 1);
        case '[':
            return readArray(out, depth + 1);
        case '"': {
            std::string text;
            if (!readString(text)) {
                return false;
            }
            out = Value(std::move(text));
            return true;
        }
        case 't':
            out = Value(true);
            // readLiteral compares the whole word, so tru fails; truex passes here and is refused
            // by whatever reads next.
            return readLiteral("true");
        case 'f':
            out = Value(false);
            return readLiteral("false");
        case 'n':
            out = Value();
            return readLiteral("null");
        default:
            return readNumber(out);
    }
}

bool JsonReader::readObject(Value& out, int depth) {
    // Depth counts enclosing containers from 1 for the outermost: with maxDepth_ 2, [[[]]] fails
    // at its third bracket, and tooDeep_ records that the failure came from depth, not syntax.
    if (depth > maxDepth_) {
        tooDeep_ = true;
        return false;
    }
    ++position_;  // {
    out = Value(Value::Dictionary{});
    Value::Dictionary& dictionary = *out.asDictionary();
    skipWhiteSpace();
    if (!atEnd() && peek() == '}') {
        ++position_;
        return true;
    }
    while (true) {
        skipWhiteSpace();
        std::string key;
        // Keys must be strings, which also refuses a trailing comma: in {"a":1,} a '}' stands
        // where a key's quote should.
        if (atEnd() || peek() != '"' || !readString(key)) {
            return false;
        }
        skipWhiteSpace();
        if (atEnd() || peek() != ':') {
            return false;
        }
        ++position_;
        skipWhiteSpace();
        Value item;
        if (!readValue(item, depth)) {
            return false;
        }
        // Replies list their keys in any order; a duplicate key takes the last value.
        dictionary.insert_or_assign(dictionary.end(), std::move(key), std::move(item));
        bool closed = false;
        // A comma leads round the loop to the next member, the closing brace ends the object, and
        // anything else fails.
        if (!readSeparator('}', closed) || closed) {
            return closed;
        }
    }
}

bool JsonReader::readArray(Value& out, int depth) {
    if (depth > maxDepth_) {
        tooDeep_ = true;
        return false;
    }
    ++position_;  // [
    out = Value(Value::Array{});
    Value::Array& array = *out.asArray();
    skipWhiteSpace();
    if (!atEnd() && peek() == ']') {
        ++position_;
        return true;
    }
    while (true) {
        skipWhiteSpace();
        // The new null element is filled in place; [1,] fails here because ']' reaches readNumber.
        if (!readValue(array.emplace_back(), depth)) {
            return false;
        }
        bool closed = false;
        if (!readSeparator(']', closed) || closed) {
            return closed;
        }
    }
}

bool JsonReader::readSeparator(char close, bool& closed) {
    skipWhiteSpace();
    if (atEnd() || (peek() != ',' && peek() != static_cast<unsigned char>(close))) {
        return false;
    }
    closed = peek() == static_cast<unsigned char>(close);
    ++position_;
    return true;
}

// Called on the opening quote. Plain bytes are not copied singly: runStart marks the current run,
// appended whole at an escape or the closing quote; a text that meets the end of input before its
// closing quote fails.
bool JsonReader::readString(std::string& out) {
    ++position_;  // "
    std::size_t runStart = position_;
    while (!atEnd()) {
        const unsigned char c = peek();
        if (c == '"') {
            out.append(text_.substr(runStart, position_ - runStart));
            ++position_;
            return true;
        }
        if (c == '\\') {
            out.append(text_.substr(runStart, position_ - runStart));
            if (!readEscape(out)) {
                return false;
            }
            runStart = position_;
        } else if (c < 0x20) {  // NOLINT(bugprone-branch-clone): a different fault from a bad sequence
            return false;       // control characters must be escaped
        } else if (c < 0x80) {
            ++position_;
        } else if (!skipUtf8Sequence()) {
            return false;
        }
    }
    return false;
}

bool JsonReader::readEscape(std::string& out) {
    ++position_;  // backslash
    if (atEnd()) {
        return false;
    }
    const unsigned char c = peek();
    ++position_;
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out += static_cast<char>(c);
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            // Leaves the position on the letter that is not a known escape, such as the x of \x.
            --position_;
            return false;
    }
    std::uint32_t code = 0;
    if (!readHex4(code)) {
        return false;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) {
        return false;  // a low surrogate without its high one
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
        std::uint32_t low = 0;
        if (!text_.substr(position_).starts_with("\\u")) {
            return false;
        }
        position_ += 2;
        if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF) {
            return false;
        }
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, code);
    return true;
}

bool JsonReader::readHex4(std::uint32_t& out) {
    if (text_.size() - position_ < 4) {
        return false;
    }
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const unsigned char c = peek();
        std::uint32_t digit = 0;
        if (isDigit(c)) {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return false;
        }
        out = out << 4 | digit;
        ++position_;
    }
    return true;
}

// Checks one multi-byte UTF-8 sequence and steps over it; it stays in the text's run, which the
// caller copies whole. Overlong forms, surrogates and code points beyond U+10FFFF are refused.
bool JsonReader::skipUtf8Sequence() {
    const unsigned char lead = peek();
    int continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // The lead fixes how many continuation bytes follow and the range of the first: A0..BF after
    // E0 and 90..BF after F0 refuse overlong forms, 80..9F after ED refuses surrogates, 80..8F
    // after F4 stops at U+10FFFF. C0, C1, F5 and above and bare continuation bytes are no leads.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return false;
    }
    // Lead and continuations must all fit: after E0 at least three bytes must remain.
    if (text_.size() - position_ <= static_cast<std::size_t>(continuations)) {
        return false;
    }
    ++position_;
    for (int i = 0; i < continuations; ++i) {
        const unsigned char c = peek();
        if (c < low || c > high) {
            return false;
        }
        low = 0x80;
        high = 0xBF;
        ++position_;
    }
    return true;
}

bool JsonReader::readNumber(Value& out) {
    const std::size_t start = position_;
    const bool negative = !atEnd() && peek() == '-';
    if (negative) {
        ++position_;
    }
    const std::size_t integerStart = position_;
    if (atEnd() || !isDigit(peek())) {
        return false;
    }
    // A leading zero stands alone: of 012 only 0 is read here, and the 12 left over is refused by
    // whatever reads next.
    if (peek() == '0') {
        ++position_;
    } else {
        while (!atEnd() && isDigit(peek())) {
            ++position_;
        }
    }
    const std::string_view integer = text_.substr(integerStart, position_ - integerStart);
    std::string_view fraction;
    if (!atEnd() && peek() == '.') {
        const std::size_t fractionStart = ++position_;
        while (!atEnd() && isDigit(peek())) {
            ++position_;
        }
        fraction = text_.substr(fractionStart, position_ - fractionStart);
        if (fraction.empty()) {
            return false;
        }
    }
    bool hasExponent = false;
    long long exponent = 0;
    if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
        hasExponent = true;
        ++position_;
        bool negativeExponent = false;
        if (!atEnd() && (peek() == '+' || peek() == '-')) {
            negativeExponent = peek() == '-';
            ++position_;
        }
        if (atEnd() || !isDigit(peek())) {
            return false;
        }
        while (!atEnd() && isDigit(peek())) {
            // Clamping at each step keeps exponent * 10 + 9 within long long however many digits
            // follow.
            exponent = std::min(exponent * 10 + (peek() - '0'), 1'000'000'000'000LL);
            ++position_;
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + position_;
    // Only a number with neither fraction nor exponent can become an integer, so 1.0 and 1e2 are
    // reals; 9223372036854775808 is out of range for int64 and falls through to the real below.
    if (fraction.empty() && !hasExponent) {
        std::int64_t integerValue = 0;
        if (std::from_chars(first, last, integerValue).ec == std::errc()) {
            out = Value(integerValue);
            return true;
        }
        // Beyond 64 bits: kept as a real rather than wrapped.
    }
    double real = 0;
    const std::from_chars_result result = std::from_chars(first, last, real);
    // When from_chars reports out of range, magnitude tells too large from too small: 1e400 is
    // refused, while 1e-400 becomes a zero that keeps the number's sign.
    if (result.ec == std::errc::result_out_of_range) {
        if (magnitude(integer, fraction, exponent) > 0) {
            return false;  // too large for a double
        }
        real = negative ? -0.0 : 0.0;
    } else if (result.ec != std::errc() || result.ptr != last) {
        return false;
    }
    out = Value(real);
    return true;
}

bool JsonReader::readLiteral(std::string_view literal) {
    if (!text_.substr(position_).starts_with(literal)) {
        return false;
    }
    position_ += literal.size();
    return true;
}

}  // namespace platform
