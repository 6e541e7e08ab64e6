/*
 * Builds Font values through named factories that choose the kind and validate the size, and
 * describes them as text.
 */
#include "platform/ui/Font.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "platform/foundation/NumberText.h"

namespace platform {

namespace {

constexpr std::string_view kBoldSuffix = "-Bold";

double validSize(double size) {
    // Infinity, NaN, zero and negative sizes all become 0.
    return std::isfinite(size) && size > 0 ? size : 0.0;
}

}  // namespace

Font::Font(Kind kind, std::string family, double size)
    : kind_(kind), family_(std::move(family)), size_(validSize(size)) {}

Font Font::systemFont(double size) {
    return Font(Kind::System, "", size);
}

Font Font::boldSystemFont(double size) {
    return Font(Kind::BoldSystem, "", size);
}

Font Font::named(std::string family, double size) {
    // An empty family falls back to the system font rather than a named font with no name.
    if (family.empty()) {
        return systemFont(size);
    }
    return Font(Kind::Named, std::move(family), size);
}

bool Font::isBold() const {
    return kind_ == Kind::BoldSystem || std::string_view(family_).ends_with(kBoldSuffix);
}

std::string Font::description() const {
    const std::string size = NumberText::formatDouble(size_);
    switch (kind_) {
        case Kind::System:
            return "system " + size;
        case Kind::BoldSystem:
            return "bold system " + size;
        // Named fonts leave the switch and are described by family and size, e.g. "Helvetica 16".
        case Kind::Named:
            break;
    }
    return family_ + " " + size;
}

}  // namespace platform
