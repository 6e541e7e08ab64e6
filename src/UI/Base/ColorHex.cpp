/*
 * Picks display colours for prices. One function compares a price with a reference price, and
 * another looks at the sign of a change. Both use the neutral colour for "--" or "0".
 */
#include "src/UI/Base/ColorHex.h"

#include "platform/foundation/NumberText.h"

namespace marlevo {

namespace {

constexpr char kNoPrice[] = "--";
constexpr char kZeroPrice[] = "0";
constexpr std::string_view kNeutralColour = "c1c1c1";
constexpr std::string_view kRiseColour = "#ff4746";
constexpr std::string_view kFallColour = "77d850";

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
    // Only these exact texts match; "0.00" goes on to the sign test.
    return text == kNoPrice || text == kZeroPrice;
}

}  // namespace

platform::Color colorWithHexString(std::string_view text) {
    // Text that cannot be parsed gives white rather than an error.
    return platform::Color::fromHexString(text).value_or(platform::Color::white());
}

platform::Color colorWithSETPRICE(std::string_view referencePrice, std::string_view price) {
    if (isNoPrice(price)) {
        return colorWithHexString(kNeutralColour);
    }
    // For price "12.5" and reference "12.0", the difference is 0.5, which picks the rise colour;
    // equal numbers give neutral.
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
