#include "platform/ui/Color.h"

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

double byteComponent(int value) {
    if (value <= 0) {
        return 0.0;
    }
    return value >= 255 ? 1.0 : value / 255.0;
}

void appendHexByte(std::string& out, double component) {
    static constexpr char kDigits[] = "0123456789abcdef";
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
