/*
 * Each reader scans the start of the text by hand with plain ASCII tests, then converts only what
 * it accepted. leadingDouble cuts out the number and hands that span to strtod. leadingInteger
 * builds the value digit by digit and clamps at the int64 limits. leadingBool looks only at the
 * first significant character. formatDouble writes whole numbers through to_string and every other
 * value through to_chars.
 */
#include "platform/foundation/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace platform {

namespace {

// The same six characters as isspace in the C locale, tested directly so the result does not
// depend on the current locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) {
        ++i;
    }
    return i;
}

}  // namespace

double NumberText::leadingDouble(std::string_view text) {
    std::size_t i = skipSpace(text);
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // A digit before or after the point is required: "." or "-" alone read as 0, while ".5" and
    // "5." are accepted.
    bool sawDigit = false;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        sawDigit = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            sawDigit = true;
        }
    }
    if (!sawDigit) {
        return 0;
    }
    // The exponent counts only when digits follow it: in "1e+" the span stops after "1", giving 1.
    std::size_t end = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                ++j;
            }
            end = j;
        }
    }
    // strtod accepts exactly this grammar for the span we cut out, and never reads past it.
    std::string span(text.substr(start, end - start));
    // span is never empty here, since at least one digit was seen.
    if (span[0] == '+') {
        span.erase(0, 1);
    }
    double value = std::strtod(span.c_str(), nullptr);
    // strtod gives infinity for "1e999", which becomes the largest double; "-1e999" becomes the
    // lowest one.
    return std::isfinite(value)
               ? value
               : (value > 0 ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest());
}

std::int64_t NumberText::leadingInteger(std::string_view text) {
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so that INT64_MIN is reachable.
    std::int64_t value = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    while (i < text.size() && isDigit(text[i])) {
        const int digit = text[i] - '0';
        // value is never positive, and the division truncates towards zero, so this is exactly
        // value * 10 - digit < kMin. For instance, with value -922337203685477580, the digit 8
        // reaches kMin, while 9 clamps.
        if (value < (kMin + digit) / 10) {
            return negative ? kMin : std::numeric_limits<std::int64_t>::max();
        }
        value = value * 10 - digit;
        ++i;
    }
    // With no digits, value stays 0, so "-" and "abc" give 0.
    if (negative) {
        return value;
    }
    // "9223372036854775808" accumulates to kMin, which cannot be negated, so it reads as the
    // largest int64.
    return value == kMin ? std::numeric_limits<std::int64_t>::max() : -value;
}

bool NumberText::leadingBool(std::string_view text) {
    std::size_t i = skipSpace(text);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // "007" reads as true and "0" as false; in "0.5" the '.' is the deciding character, so it
    // reads as false.
    while (i < text.size() && text[i] == '0') {
        ++i;
    }
    if (i >= text.size()) {
        return false;
    }
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string NumberText::formatDouble(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    // Below 1e15, every whole double fits a long long exactly, so 3.0 is written as "3". Larger
    // ones such as 1e20 go through to_chars.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[32];
    // to_chars without a format gives the shortest form that reads back as the same double; even
    // the longest such form fits in 32 bytes.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace platform
