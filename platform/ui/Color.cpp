/*
 * Builds clamped RGBA colours from unit doubles, byte values or hex text, and writes them back as
 * hex. Every path ends in the constructor, which passes each component through unitComponent.
 */
#include "platform/ui/Color.h"

#include <cctype>
#include <cmath>

namespace platform {

namespace {

// NaN and anything not above 0 (including -0.0) become 0; anything from 1 up becomes 1.
double unitComponent(double value) {
    if (!(value > 0)) {
        return 0.0;
    }
    return value >= 1 ? 1.0 : value;
}

// Bytes map linearly onto 0..1, so 51 gives 0.2; values at or below 0 give 0, and 255 or more give
// 1.
double byteComponent(int value) {
    if (value <= 0) {
        return 0.0;
    }
    return value >= 255 ? 1.0 : value / 255.0;
}

constexpr std::size_t kShortestHexText = 6;
constexpr std::size_t kHexDigits = 6;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

void appendHexByte(std::string& out, double component) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // Components are already clamped to 0..1, so the byte is 0..255 and both digit indexes stay in
    // the table; 0.5 gives lround(127.5) = 128, written "80".
    const int byte = static_cast<int>(std::lround(component * 255));
    out += kDigits[byte / 16];
    out += kDigits[byte % 16];
}

}  // namespace

Color::Color(double red, double green, double blue, double alpha)
    : red_(unitComponent(red)),
      green_(unitComponent(green)),
      blue_(unitComponent(blue)),
      alpha_(unitComponent(alpha)) {}

Color Color::fromBytes(int red, int green, int blue, int alpha) {
    return Color(byteComponent(red), byteComponent(green), byteComponent(blue), byteComponent(alpha));
}

std::optional<Color> Color::fromHexString(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    std::string digits(text);
    // Upper-casing first lets hexValue accept only A-F while still reading lower-case text.
    for (char& c : digits) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // The length check comes before the '#' is dropped, so "#abcde" loses its '#' and then fails
    // the six-digit check.
    if (digits.size() < kShortestHexText) {
        return std::nullopt;
    }
    if (digits.front() == '#') {
        digits.erase(0, 1);
    }
    if (digits.size() != kHexDigits) {
        return std::nullopt;
    }
    float components[3];
    for (int i = 0; i < 3; ++i) {
        const int high = hexValue(digits[2 * i]);
        const int low = hexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // Each pair is one byte: "31" gives 3*16+1 = 49, stored as 49/255 in single precision.
        components[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Color(components[0], components[1], components[2]);
}

Color Color::withAlpha(double alpha) const {
    return Color(red_, green_, blue_, alpha);
}

std::string Color::description() const {
    std::string text = "#";
    appendHexByte(text, red_);
    appendHexByte(text, green_);
    appendHexByte(text, blue_);
    if (alpha_ != 1.0) {
        appendHexByte(text, alpha_);
    }
    return text;
}

}  // namespace platform
