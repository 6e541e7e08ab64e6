#pragma once

#include <string>

namespace platform {

// A font as a value: the system font (plain or bold) or a named family, at a size in points.
// Text metrics depend only on the size; the family is kept for descriptions and for the
// renderer. A size that is not a finite number above 0 becomes 0.
class Font {
public:
    // The size a label uses when given no font.
    static constexpr double kDefaultSize = 17;

    // The system font at the default size.
    Font() = default;

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    // A named family such as "Helvetica-Bold". An empty family means the system font.
    static Font named(std::string family, double size);

    // The family name; empty for the system fonts.
    const std::string& family() const { return family_; }
    double size() const { return size_; }
    bool isSystem() const { return kind_ != Kind::Named; }
    // The bold system font, or a family whose name ends in "-Bold".
    bool isBold() const;

    bool operator==(const Font&) const = default;

    // "system 17", "bold system 14", "Helvetica 16".
    std::string description() const;

private:
    enum class Kind { System, BoldSystem, Named };

    Font(Kind kind, std::string family, double size);

    Kind kind_ = Kind::System;
    std::string family_;
    double size_ = kDefaultSize;
};

}  // namespace platform
