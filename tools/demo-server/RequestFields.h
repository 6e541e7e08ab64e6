#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace marlevo::demo {

// The value of a hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

// A request the server refuses: the reply's "STATE" and "MSG".
class RequestRefused : public std::runtime_error {
public:
    RequestRefused(int state, const std::string& message) : std::runtime_error(message), state_(state) {}
    int state() const { return state_; }

private:
    int state_;
};

// The form fields of one request, and the checks every read goes through. A check that fails
// throws RequestRefused naming the field, so a handler reads only what it has checked.
class RequestFields {
public:
    RequestFields() = default;
    explicit RequestFields(std::map<std::string, std::string> fields) : fields_(std::move(fields)) {}

    // Decodes an application/x-www-form-urlencoded body; std::nullopt for a bad escape, a key
    // given twice, or a key or value that is not UTF-8.
    static std::optional<RequestFields> parseForm(const std::string& body);

    bool has(const std::string& name) const { return fields_.count(name) != 0; }
    // The raw value, or nullptr.
    const std::string* find(const std::string& name) const;

    // A text of at most that many characters; required unless a fallback is given for absence.
    std::string text(const std::string& name, std::size_t maxCharacters) const;
    std::string textOr(const std::string& name, std::size_t maxCharacters, const std::string& fallback) const;
    // A text that must not be empty or white space only (refused with the given message).
    std::string content(const std::string& name, std::size_t maxCharacters, const char* emptyMessage) const;
    // An id of the catalogue's shape (may be empty when allowed).
    std::string id(const std::string& name, bool allowEmpty = false) const;
    // An 11-digit mobile number starting with 1.
    std::string phone(const std::string& name) const;
    // 6 to 32 characters.
    std::string password(const std::string& name) const;
    // One of the values.
    std::string oneOf(const std::string& name, std::initializer_list<const char*> values) const;
    std::string oneOfOr(const std::string& name, std::initializer_list<const char*> values,
                        const std::string& fallback) const;
    // Decimal digits only, in the range.
    std::int64_t number(const std::string& name, std::int64_t min, std::int64_t max) const;

    static bool isUtf8(const std::string& text);
    static std::size_t characterCount(const std::string& text);
    static bool isPlainId(const std::string& text);
    static bool isImageName(const std::string& text);
    static bool isPlainFileName(const std::string& text);
    static bool isPhone(const std::string& text);

private:
    const std::string& required(const std::string& name) const;
    [[noreturn]] static void refuse(const std::string& name);

    std::map<std::string, std::string> fields_;
};

}  // namespace marlevo::demo
