/*
 * Checks that colorWithHexString reads exactly six hex digits into a colour, allowing one leading
 * '#' and surrounding whitespace, and falls back to white for any other text. It also checks that
 * the price helpers choose grey, red or green by comparing the leading numbers of their text.
 */
#include "src/UI/Base/ColorHex.h"

#include <gtest/gtest.h>

#include <string>

namespace marlevo {
namespace {

using platform::Color;

// Scales each 0–255 channel into the float range the colour holds, so that, for example, 0x31 (49)
// becomes 49/255 ≈ 0.192, matching what the parser yields for "31".
Color bytes(int red, int green, int blue) {
    return Color(static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                 static_cast<float>(blue) / 255.0f);
}

TEST(ColorHexTest, ReadsSixHexDigitsAndGivesWhiteForAnythingElse) {
    const struct {
        std::string text;
        Color expected;
    } cases[] = {
        {"f3f3f3", bytes(0xf3, 0xf3, 0xf3)},
        {"316CBC", bytes(0x31, 0x6c, 0xbc)},
        {"#316cbc", bytes(0x31, 0x6c, 0xbc)},
        {"  454444\n", bytes(0x45, 0x44, 0x44)},
        {"\t#FF4746 \r\n", bytes(0xff, 0x47, 0x46)},
        {"000000", Color(0, 0, 0)},
        {"", Color::white()},
        {"#f", Color::white()},
        {"fff", Color::white()},
        {"#fff", Color::white()},
        {"12345", Color::white()},
        {"abcdefa", Color::white()},
        {"#abcdefa", Color::white()},
        {"##abcde", Color::white()},
        {"gg0000", Color::white()},
        {"31 6cb", Color::white()},
    };
    for (const auto& c : cases) {
        // The quoted text is streamed into the failure message so that a failing case names its
        // input, including any whitespace.
        EXPECT_EQ(colorWithHexString(c.text), c.expected) << '"' << c.text << '"';
    }
}

// As the cases show, colorWithSETPRICE compares the second value's leading number with the
// first's: higher gives red, lower gives green, and equal gives grey ("1.5" vs "1.50"). A second
// value reading as zero ("0", "--") gives grey, and text with no leading number ("abc") counts as
// zero. colorWithRAISELOSE goes by sign in the same way, with zero as grey.
TEST(ColorHexTest, PriceColoursCompareLeadingNumbers) {
    const Color grey = colorWithHexString("c1c1c1");
    const Color red = colorWithHexString("ff4746");
    const Color green = colorWithHexString("77d850");
    EXPECT_EQ(colorWithSETPRICE("10", "0"), grey);
    EXPECT_EQ(colorWithSETPRICE("0", "--"), grey);
    EXPECT_EQ(colorWithSETPRICE("1.5", "1.50"), grey);
    EXPECT_EQ(colorWithSETPRICE("10", "10.5"), red);
    EXPECT_EQ(colorWithSETPRICE("10", "9.99"), green);
    EXPECT_EQ(colorWithSETPRICE("abc", "2yuan"), red);

    EXPECT_EQ(colorWithRAISELOSE("--"), grey);
    EXPECT_EQ(colorWithRAISELOSE("0"), grey);
    EXPECT_EQ(colorWithRAISELOSE("0.00"), grey);
    EXPECT_EQ(colorWithRAISELOSE("+1.2%"), red);
    EXPECT_EQ(colorWithRAISELOSE("-0.5"), green);
}

}  // namespace
}  // namespace marlevo
