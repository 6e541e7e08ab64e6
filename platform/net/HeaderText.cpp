/*
 * Trims and compares the text of HTTP reply header lines without locale rules. Trimming strips
 * blanks and tabs at the front but also CR and LF at the end, where a received header line keeps
 * its line end. Comparisons fold only A-Z.
 */
#include "platform/net/HeaderText.h"

#include <algorithm>

namespace platform::detail {

std::string_view trimmedHeaderText(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() &&
           (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

namespace {

// Header names are ASCII: only A-Z have another case.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // std::equal given both ranges returns false when the lengths differ, before any character is
    // compared.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace platform::detail
