/*
 * Reads an application/x-www-form-urlencoded body into a map of fields, and checks each field's
 * value before a handler may use it. parseForm splits the body on '&', percent-decodes each key
 * and value with decodeComponent, and refuses the whole body if a key repeats or any text is not
 * UTF-8. The typed readers (text, content, id, phone, password, oneOf, number) all start from
 * required(), so a missing field is refused the same way everywhere. A value that fails a check
 * throws RequestRefused naming the field. The static predicates work on bytes and count characters
 * as UTF-8 lead bytes.
 */
#include "tools/demo-server/RequestFields.h"

#include <algorithm>

#include "tools/demo-server/ServerText.h"

namespace marlevo::demo {

namespace {

// Turns '+' into a space and "%XX" into one byte, so "a%2Bb+c" becomes "a+b c". Gives std::nullopt
// when a '%' is not followed by two hex digits. The decoded bytes can be anything, including
// control bytes; the caller checks UTF-8.
std::optional<std::string> decodeComponent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%') {
            // A '%' needs two more characters after it: for "%4" the size is 2, and 0 + 2 >= 2
            // refuses it.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            const int high = hexDigitValue(text[i + 1]);
            const int low = hexDigitValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// Flags the C0 controls and DEL. Bytes of 0x80 and above pass, so multi-byte UTF-8 is never
// flagged. allowLineBreaks lets newline, carriage return and tab through.
bool hasControlCharacters(const std::string& text, bool allowLineBreaks) {
    return std::any_of(text.begin(), text.end(), [allowLineBreaks](char c) {
        const auto byte = static_cast<unsigned char>(c);
        if (allowLineBreaks && (c == '\n' || c == '\r' || c == '\t')) {
            return false;
        }
        return byte < 0x20 || byte == 0x7F;
    });
}

}  // namespace

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// "a=1&&b=2" skips the empty pair, and a trailing '&' adds nothing. An empty body gives no fields.
// "flag" with no '=' gets an empty value. An empty key, as in "=x", refuses the body, and so does
// a key given twice, which emplace reports by returning false.
std::optional<RequestFields> RequestFields::parseForm(const std::string& body) {
    std::map<std::string, std::string> fields;
    std::size_t start = 0;
    // The loop ends because start = end + 1 passes body.size() once the last piece has been read.
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const std::size_t equals = pair.find('=');
            const auto key = decodeComponent(pair.substr(0, equals));
            const auto value = decodeComponent(equals == std::string::npos ? "" : pair.substr(equals + 1));
            if (!key || !value || key->empty() || !isUtf8(*key) || !isUtf8(*value) ||
                !fields.emplace(*key, *value).second) {
                return std::nullopt;
            }
        }
        start = end + 1;
    }
    return RequestFields(std::move(fields));
}

const std::string* RequestFields::find(const std::string& name) const {
    const auto found = fields_.find(name);
    return found != fields_.end() ? &found->second : nullptr;
}

const std::string& RequestFields::required(const std::string& name) const {
    const std::string* value = find(name);
    if (value == nullptr) {
        throw RequestRefused(text::kStateBadRequest, text::kMsgMissingField + name);
    }
    return *value;
}

void RequestFields::refuse(const std::string& name) {
    throw RequestRefused(text::kStateBadRequest, text::kMsgBadField + name);
}

// maxCharacters counts UTF-8 characters, not bytes. Line breaks are refused here, unlike in
// content().
std::string RequestFields::text(const std::string& name, std::size_t maxCharacters) const {
    const std::string& value = required(name);
    if (characterCount(value) > maxCharacters || hasControlCharacters(value, false)) {
        refuse(name);
    }
    return value;
}

// The fallback covers only a missing field; a field that is present but bad is still refused.
std::string RequestFields::textOr(const std::string& name, std::size_t maxCharacters,
                                  const std::string& fallback) const {
    return has(name) ? text(name, maxCharacters) : fallback;
}

std::string RequestFields::content(const std::string& name, std::size_t maxCharacters,
                                   const char* emptyMessage) const {
    const std::string& value = required(name);
    // The white-space test comes first, so "  \n" gets emptyMessage rather than the generic
    // bad-field message.
    if (value.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw RequestRefused(text::kStateBadRequest, emptyMessage);
    }
    if (characterCount(value) > maxCharacters || hasControlCharacters(value, true)) {
        refuse(name);
    }
    return value;
}

std::string RequestFields::id(const std::string& name, bool allowEmpty) const {
    const std::string& value = required(name);
    if (!(isPlainId(value) || (allowEmpty && value.empty()))) {
        refuse(name);
    }
    return value;
}

std::string RequestFields::phone(const std::string& name) const {
    const std::string& value = required(name);
    if (!isPhone(value)) {
        throw RequestRefused(text::kStateBadRequest, text::kMsgBadPhone);
    }
    return value;
}

// Both limits count characters, so a 6-character password of two-byte letters is 12 bytes and
// passes. A short password and a long one get different messages.
std::string RequestFields::password(const std::string& name) const {
    const std::string& value = required(name);
    const std::size_t count = characterCount(value);
    if (count < 6) {
        throw RequestRefused(text::kStateBadRequest, text::kMsgShortPassword);
    }
    if (count > 32 || hasControlCharacters(value, false)) {
        throw RequestRefused(text::kStateBadRequest, text::kMsgLongPassword);
    }
    return value;
}

// The match is exact and case-sensitive.
std::string RequestFields::oneOf(const std::string& name, std::initializer_list<const char*> values) const {
    const std::string& value = required(name);
    for (const char* allowed : values) {
        if (value == allowed) {
            return value;
        }
    }
    refuse(name);
}

std::string RequestFields::oneOfOr(const std::string& name, std::initializer_list<const char*> values,
                                   const std::string& fallback) const {
    return has(name) ? oneOf(name, values) : fallback;
}

std::int64_t RequestFields::number(const std::string& name, std::int64_t min, std::int64_t max) const {
    const std::string& value = required(name);
    // At most 12 digits keeps std::stoll far inside int64, so it cannot overflow. A '-' sign fails
    // the digit check, so no negative value ever passes.
    if (value.empty() || value.size() > 12 || value.find_first_not_of("0123456789") != std::string::npos) {
        refuse(name);
    }
    const std::int64_t parsed = std::stoll(value);
    if (parsed < min || parsed > max) {
        refuse(name);
    }
    return parsed;
}

// The lead byte sets the sequence length, and each following byte must look like 10xxxxxx. C0 80
// decodes to 0, below smallest[2] = 0x80, so it is refused as overlong. ED A0 80 decodes to
// 0xD800, a surrogate, and is refused.
bool RequestFields::isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (byte < 0x80) {
            length = 1;
            code = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            length = 2;
            code = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            length = 3;
            code = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            length = 4;
            code = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Counts every byte that is not a continuation byte, so "é" (C3 A9) counts as 1. The count is only
// meaningful on text that is already valid UTF-8.
std::size_t RequestFields::characterCount(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// 1 to 32 ASCII letters, digits, '-' or '_'.
bool RequestFields::isPlainId(const std::string& text) {
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
}

// A non-empty stem of lower-case letters, digits and '-' before ".png", at most 64 bytes in all.
// "a.png" passes; "A.png" and ".png" fail.
bool RequestFields::isImageName(const std::string& text) {
    constexpr std::string_view suffix = ".png";
    return text.size() > suffix.size() && text.size() <= 64 && text.ends_with(suffix) &&
           std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

bool RequestFields::isPlainFileName(const std::string& text) {
    // The set is built with an explicit length of 3 so that it holds the NUL byte as well as both
    // slashes.
    return !text.empty() && text.size() <= 255 && text != "." && text != ".." &&
           text.find_first_of(std::string("/\\\0", 3)) == std::string::npos && isUtf8(text) &&
           !hasControlCharacters(text, false);
}

bool RequestFields::isPhone(const std::string& text) {
    return text.size() == 11 && text[0] == '1' && text.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace marlevo::demo
