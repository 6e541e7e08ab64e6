/*
 * Turns colour text and price strings into platform colours. colorWithHexString reads six hex
 * digits, with an optional leading '#' and surrounding blanks, and falls back to white on anything
 * else. The two price helpers pick one of three fixed colours from the sign of a difference or
 * change, and go neutral on the no-price texts.
 */
#include "src/App/Base/ColorHex.h"

#include <cctype>
#include <string>

#include "platform/foundation/NumberText.h"

namespace marlevo {

namespace {

constexpr std::size_t kShortestNamedColour = 6;
constexpr std::size_t kHexDigits = 6;
constexpr char kNoPrice[] = "--";
constexpr char kZeroPrice[] = "0";
constexpr std::string_view kNeutralColour = "c1c1c1";
constexpr std::string_view kRiseColour = "#ff4746";
constexpr std::string_view kFallColour = "77d850";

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

// The colour for the sign of a comparison: rise, fall or neutral.
platform::Color colourForSign(double difference) {
    if (difference > 0) {
        return colorWithHexString(kRiseColour);
    }
    if (difference < 0) {
        return colorWithHexString(kFallColour);
    }
    return colorWithHexString(kNeutralColour);
}

bool isNoPrice(std::string_view text) {
    return text == kNoPrice || text == kZeroPrice;
}

}  // namespace

platform::Color colorWithHexString(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    std::string digits(text);
    for (char& c : digits) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Checked before the '#' is removed, so "#ABC" (4 characters) and "ABCDE" both give white,
    // while "#ABCDEF" (7) passes and is cut to six digits below.
    if (digits.size() < kShortestNamedColour) {
        return platform::Color::white();
    }
    if (digits.front() == '#') {
        digits.erase(0, 1);
    }
    if (digits.size() != kHexDigits) {
        return platform::Color::white();
    }
    float components[3];
    // Each pair of digits is one channel scaled to 0..1. For example " #ff8000" trims and
    // uppercases to "FF8000", giving 255/255 = 1, 128/255 ≈ 0.502 and 0. Any non-hex digit, as in
    // "12345G", gives white.
    for (int i = 0; i < 3; ++i) {
        const int high = hexValue(digits[2 * i]);
        const int low = hexValue(digits[2 * i + 1]);
        if (high < 0 || low < 0) {
            return platform::Color::white();
        }
        components[i] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return platform::Color(components[0], components[1], components[2]);
}

platform::Color colorWithSETPRICE(std::string_view referencePrice, std::string_view price) {
    // A price of "--" or "0" is neutral. Otherwise price minus reference picks the colour:
    // reference "10.5" and price "11" differ by 0.5 and give the rise colour. Exactly zero is
    // neutral.
    if (isNoPrice(price)) {
        return colorWithHexString(kNeutralColour);
    }
    return colourForSign(platform::NumberText::leadingDouble(price) -
                         platform::NumberText::leadingDouble(referencePrice));
}

platform::Color colorWithRAISELOSE(std::string_view change) {
    if (isNoPrice(change)) {
        return colorWithHexString(kNeutralColour);
    }
    return colourForSign(platform::NumberText::leadingDouble(change));
}

}  // namespace marlevo
