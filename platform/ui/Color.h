#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An exact RGBA colour, each component a double in 0..1. Components outside that range are
// clamped and NaN reads as 0, so every Color holds valid components. Equality is exact, which
// lets tests compare colours directly.
class Color {
public:
    // Opaque black.
    constexpr Color() = default;
    Color(double red, double green, double blue, double alpha = 1.0);

    // From 0..255 components (the form designers give colours in); values outside are clamped.
    // A named factory rather than a constructor, so that Color(1, 0, 0) cannot mean two things.
    static Color fromBytes(int red, int green, int blue, int alpha = 255);

    // From six hexadecimal digits ("f3f3f3", "#316CBC"): the text is trimmed of white space and line
    // breaks and read without regard to case; a leading "#" is dropped when the text is longer than
    // five characters. Anything else (short forms, other lengths, non-hex digits) is no colour.
    // Components are read in single precision (byte / 255 as a float), as colours written this way
    // always were.
    static std::optional<Color> fromHexString(std::string_view text);

    static Color black() { return Color(0, 0, 0); }
    static Color white() { return Color(1, 1, 1); }
    static Color clear() { return Color(0, 0, 0, 0); }
    static Color lightGray() { return Color(2.0 / 3, 2.0 / 3, 2.0 / 3); }
    static Color gray() { return Color(0.5, 0.5, 0.5); }
    static Color darkGray() { return Color(1.0 / 3, 1.0 / 3, 1.0 / 3); }
    static Color red() { return Color(1, 0, 0); }
    static Color green() { return Color(0, 1, 0); }
    static Color blue() { return Color(0, 0, 1); }

    double r() const { return red_; }
    double g() const { return green_; }
    double b() const { return blue_; }
    double a() const { return alpha_; }

    // The same colour with another alpha (clamped like any component).
    Color withAlpha(double alpha) const;

    bool operator==(const Color&) const = default;

    // "#rrggbb" for an opaque colour, "#rrggbbaa" otherwise; each component rounded to 0..255.
    std::string description() const;

private:
    double red_ = 0;
    double green_ = 0;
    double blue_ = 0;
    double alpha_ = 1;
};

}  // namespace platform
