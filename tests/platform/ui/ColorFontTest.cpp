/*
 * Checks Color's clamping, exact equality, construction from bytes and hex strings, and its hex
 * description. It then checks Font's system, bold and named kinds, their descriptions, equality
 * and size clamping. NaN and the infinities probe how out-of-range input is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

using platform::Color;
using platform::Font;

namespace {

const double kNaN = std::nan("");
const double kInf = INFINITY;

}  // namespace

TEST(Color, ComponentsAreClampedAndNaNReadsAsZero) {
    // Each component clamps to 0 to 1 and NaN reads as 0, so 1.5, −0.25, NaN and alpha 2 give 1,
    // 0, 0, 1, which equals red.
    const Color c(1.5, -0.25, kNaN, 2);
    EXPECT_EQ(c.r(), 1.0);
    EXPECT_EQ(c.g(), 0.0);
    EXPECT_EQ(c.b(), 0.0);
    EXPECT_EQ(c.a(), 1.0);
    EXPECT_EQ(c, Color::red());
    EXPECT_EQ(Color(0.25, 0.5, 0.75, kNaN).a(), 0.0);
    // Infinities clamp to the ends of the range like any out-of-range value, and a
    // default-constructed colour is black.
    EXPECT_EQ(Color(-kInf, kInf, 0.5), Color(0, 1, 0.5));
    EXPECT_EQ(Color(), Color::black());
}

TEST(Color, EqualityIsExact) {
    EXPECT_EQ(Color(0.5, 0.5, 0.5), Color::gray());
    // No tolerance: a difference of 1e-12 in one component, or alpha 0.999, makes the colours
    // unequal.
    EXPECT_NE(Color(0.5 + 1e-12, 0.5, 0.5), Color::gray());
    EXPECT_NE(Color(0.5, 0.5, 0.5, 0.999), Color::gray());
    EXPECT_EQ(Color::lightGray().r(), 2.0 / 3);
    EXPECT_EQ(Color::darkGray().g(), 1.0 / 3);
    EXPECT_EQ(Color::clear(), Color(0, 0, 0, 0));
    EXPECT_NE(Color::clear(), Color::black());
}

TEST(Color, FromBytes) {
    const Color c = Color::fromBytes(0x3b, 0x73, 0xbc);
    EXPECT_EQ(c.r(), 0x3b / 255.0);
    EXPECT_EQ(c.g(), 0x73 / 255.0);
    EXPECT_EQ(c.b(), 0xbc / 255.0);
    EXPECT_EQ(c.a(), 1.0);
    EXPECT_EQ(Color::fromBytes(255, 255, 255), Color::white());
    // Byte arguments clamp to 0 to 255 before dividing by 255, so 300 reads as 255 and −4 as 0;
    // the fourth argument is alpha.
    EXPECT_EQ(Color::fromBytes(300, -4, 0, 0), Color(1, 0, 0, 0));
}

TEST(Color, WithAlphaKeepsTheColourAndClampsTheAlpha) {
    EXPECT_EQ(Color::blue().withAlpha(0.8), Color(0, 0, 1, 0.8));
    // withAlpha clamps like the constructor: 3 becomes 1 and NaN becomes 0.
    EXPECT_EQ(Color::blue().withAlpha(3), Color::blue());
    EXPECT_EQ(Color::blue().withAlpha(kNaN), Color(0, 0, 1, 0));
}

TEST(Color, Description) {
    // Six digits when alpha is exactly 1, otherwise eight with the alpha byte. Each component is
    // scaled by 255 and rounded, so 2/3 gives 170 (aa) and 1/3 gives 85 (55).
    const struct {
        Color color;
        std::string text;
    } cases[] = {
        {Color::black(), "#000000"},
        {Color::white(), "#ffffff"},
        {Color::clear(), "#00000000"},
        {Color::red(), "#ff0000"},
        {Color::green(), "#00ff00"},
        {Color::lightGray(), "#aaaaaa"},
        {Color::gray(), "#808080"},  // 127.5 rounds up
        {Color::darkGray(), "#555555"},
        {Color::fromBytes(0x3b, 0x73, 0xbc), "#3b73bc"},
        {Color::fromBytes(0x45, 0x44, 0x44, 0x80), "#45444480"},
        {Color::red().withAlpha(0.5), "#ff000080"},
        {Color::white().withAlpha(0.999), "#ffffffff"},  // not opaque, though it rounds to ff
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.color.description(), c.text);
    }
}

TEST(Color, FromHexStringReadsExactlySixHexDigits) {
    const struct {
        std::string text;
        std::optional<std::string> description;
    } cases[] = {
        {"f3f3f3", "#f3f3f3"},        {"316CBC", "#316cbc"},     {"#316cbc", "#316cbc"},
        {" \t454444\r\n", "#454444"}, {"000000", "#000000"},     {"", std::nullopt},
        {"#fff", std::nullopt},       {"12345", std::nullopt},   {"#12345", std::nullopt},
        {"abcdefa", std::nullopt},    {"##abcde", std::nullopt}, {"gg0000", std::nullopt},
        {"31 6cb", std::nullopt},
    };
    // Surrounding white space and one leading '#' are accepted. Anything but exactly six hex
    // digits after that, in either case, yields std::nullopt.
    for (const auto& c : cases) {
        const std::optional<Color> colour = Color::fromHexString(c.text);
        ASSERT_EQ(colour.has_value(), c.description.has_value()) << '"' << c.text << '"';
        if (colour) {
            EXPECT_EQ(colour->description(), *c.description) << '"' << c.text << '"';
            EXPECT_EQ(colour->a(), 1.0);
        }
    }
    // Components are single-precision fractions of 255.
    EXPECT_EQ(Color::fromHexString("316cbc"),
              Color(static_cast<float>(0x31) / 255.0f, static_cast<float>(0x6c) / 255.0f,
                    static_cast<float>(0xbc) / 255.0f));
}

TEST(Font, KindsNamesAndDescriptions) {
    // isSystem is true for the system constructors and for a named font with an empty family. Bold
    // is true for boldSystemFont and the Helvetica-Bold family, but not for the family named just
    // Bold.
    const struct {
        Font font;
        std::string family;
        double size;
        bool system;
        bool bold;
        std::string description;
    } cases[] = {
        {Font(), "", 17, true, false, "system 17"},
        {Font::systemFont(14), "", 14, true, false, "system 14"},
        {Font::systemFont(14.5), "", 14.5, true, false, "system 14.5"},
        {Font::boldSystemFont(14), "", 14, true, true, "bold system 14"},
        {Font::named("Helvetica", 16), "Helvetica", 16, false, false, "Helvetica 16"},
        {Font::named("Helvetica-Bold", 19), "Helvetica-Bold", 19, false, true, "Helvetica-Bold 19"},
        {Font::named("Helvetica-Bold", 11), "Helvetica-Bold", 11, false, true, "Helvetica-Bold 11"},
        {Font::named("Bold", 12), "Bold", 12, false, false, "Bold 12"},
        {Font::named("", 12), "", 12, true, false, "system 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        EXPECT_EQ(c.font.family(), c.family);
        EXPECT_EQ(c.font.size(), c.size);
        EXPECT_EQ(c.font.isSystem(), c.system);
        EXPECT_EQ(c.font.isBold(), c.bold);
        EXPECT_EQ(c.font.description(), c.description);
    }
    EXPECT_EQ(Font::kDefaultSize, 17);
}

TEST(Font, Equality) {
    EXPECT_EQ(Font(), Font::systemFont(17));
    EXPECT_EQ(Font::named("Helvetica", 16), Font::named("Helvetica", 16));
    // An empty family makes a named font equal to the system font of the same size.
    EXPECT_EQ(Font::named("", 12), Font::systemFont(12));
    EXPECT_NE(Font::systemFont(14), Font::boldSystemFont(14));
    EXPECT_NE(Font::named("Helvetica", 16), Font::named("Helvetica", 17));
    EXPECT_NE(Font::named("Helvetica", 16), Font::named("Helvetica-Bold", 16));
    EXPECT_NE(Font::systemFont(16), Font::named("Helvetica", 16));
}

TEST(Font, SizeThatIsNotAPositiveNumberBecomesZero) {
    // NaN, negatives, zero and both infinities all become size 0, for system and named fonts
    // alike.
    for (const double size : {kNaN, -3.0, 0.0, kInf, -kInf}) {
        EXPECT_EQ(Font::systemFont(size).size(), 0);
        EXPECT_EQ(Font::named("Helvetica", size).size(), 0);
    }
    EXPECT_EQ(Font::boldSystemFont(kNaN).description(), "bold system 0");
}
