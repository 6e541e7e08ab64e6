// The style sheet subset the web view draws with: which rules reach which element, in which order,
// and what values are read or left out.

#include "platform/ui/HtmlStyleSheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// Builds the facts for one element; a path lists the ancestors outermost first, with the styled
// element last.
HtmlElementFacts element(std::string name, std::string id = {}, std::vector<std::string> classes = {}) {
    return HtmlElementFacts{std::move(name), std::move(id), std::move(classes)};
}

TEST(HtmlStyleSheetTest, SelectorsReachTheirElementsAndTheMoreSpecificRuleWins) {
    HtmlStyleSheet sheet;
    // Only element, class and id selectors, their compounds, descendant chains and comma groups
    // take effect. The :hover, child, attribute, universal and @media rules all set red, and no
    // case below picks up red. The braces inside the comment open no rule.
    sheet.add(
        "/* comment { } */ p{color:#010101} .meta{color:#020202} p.meta{color:#030303}"
        " #x{color:#040404} main .meta{background:#050505} .bar a{color:#060606}"
        " a:hover{color:#ff0000} div > p{color:#ff0000} [title]{color:#ff0000} *{color:#ff0000}"
        " @media print { p { color: #ff0000 } } h1, h2 {color:#070707} .meta{font-size:12px}");
    struct StyleCase {
        const char* what;
        std::vector<HtmlElementFacts> path;
        std::optional<Color> color;
        std::optional<Color> background;
    };
    // Specificity puts id over class over element, and p.meta beats .meta because it adds an
    // element name.
    const std::vector<StyleCase> cases = {
        {"element", {element("body"), element("p")}, Color::fromBytes(1, 1, 1), std::nullopt},
        {"class over element", {element("div", "", {"meta"})}, Color::fromBytes(2, 2, 2), std::nullopt},
        {"element and class over class",
         {element("p", "", {"meta", "x"})},
         Color::fromBytes(3, 3, 3),
         std::nullopt},
        {"id over all", {element("p", "x", {"meta"})}, Color::fromBytes(4, 4, 4), std::nullopt},
        {"descendant",
         {element("main"), element("div"), element("span", "", {"meta"})},
         Color::fromBytes(2, 2, 2),
         Color::fromBytes(5, 5, 5)},
        {"descendant of another", {element("div"), element("a")}, std::nullopt, std::nullopt},
        {"link in the bar",
         {element("div", "", {"bar"}), element("p"), element("a")},
         Color::fromBytes(6, 6, 6),
         std::nullopt},
        {"a group", {element("h2")}, Color::fromBytes(7, 7, 7), std::nullopt},
        {"nothing", {element("span")}, std::nullopt, std::nullopt},
    };
    // Properties merge across all matching rules: the span under main takes its colour from .meta
    // and its background from main .meta, while a plain div a matches nothing because .bar a needs
    // a .bar ancestor.
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HtmlDeclarations declared = sheet.declarationsFor(c.path);
        EXPECT_EQ(declared.color, c.color);
        EXPECT_EQ(declared.background, c.background);
    }
    // The later rule of the same specificity adds its font size to the earlier's colour.
    const HtmlDeclarations meta = sheet.declarationsFor({element("div", "", {"meta"})});
    ASSERT_TRUE(meta.fontSize.has_value());
    EXPECT_EQ(meta.fontSize->value, 12);
}

TEST(HtmlStyleSheetTest, DeclarationsReadTheirValuesAndLeaveOutWhatCannotBeRead) {
    // A later declaration replaces an earlier one only when it can be read: color: #zzz leaves
    // #888, font-size: -3px leaves 1.5em, and the overflowing height is dropped altogether, as are
    // junk and ': '.
    const HtmlDeclarations d = HtmlStyleSheet::parseDeclarations(
        "color: #888; background: url(x.png) #316CBC no-repeat; font-size: 1.5em; font-weight: 700;"
        " margin: 0 auto; padding: 12px 16px 4px; margin-top: 2em; display: none; width: 30%;"
        " junk; : ; color: #zzz; font-size: -3px; height: 1e999px");
    EXPECT_EQ(d.color, Color::fromBytes(0x88, 0x88, 0x88));
    // The background shorthand yields its colour and ignores the url and no-repeat.
    EXPECT_EQ(d.background, Color::fromBytes(0x31, 0x6c, 0xbc));
    ASSERT_TRUE(d.fontSize.has_value());
    // The flags mark 1.5em as an em length and 30% below as a percentage.
    EXPECT_EQ(*d.fontSize, (HtmlLength{1.5, false, true}));
    EXPECT_EQ(d.bold, true);
    // margin-top overrides the first slot of the margin shorthand, and auto becomes an empty
    // length.
    EXPECT_EQ(d.margin[0], (HtmlLength{2, false, true}));
    EXPECT_EQ(d.margin[1], HtmlLength{});
    // Three padding values fill top, sides and bottom, so the fourth slot copies the second, 16.
    EXPECT_EQ(d.padding[0], HtmlLength{12});
    EXPECT_EQ(d.padding[1], HtmlLength{16});
    EXPECT_EQ(d.padding[2], HtmlLength{4});
    EXPECT_EQ(d.padding[3], HtmlLength{16});
    EXPECT_EQ(d.display, HtmlDisplay::None);
    EXPECT_EQ(d.width, (HtmlLength{30, true, false}));
    EXPECT_FALSE(d.height.has_value());

    struct ColorCase {
        const char* text;
        std::optional<Color> color;
    };
    // Three-digit hex doubles each digit, names ignore case and rgb components clamp to 0..255
    // (300 gives 255, -5 gives 0); a wrong digit or component count, or an unknown name, gives no
    // colour.
    const std::vector<ColorCase> colors = {
        {"#fff", Color::fromBytes(255, 255, 255)},
        {"#316cbc", Color::fromBytes(49, 108, 188)},
        {"rgb(1, 2, 3)", Color::fromBytes(1, 2, 3)},
        {"rgba(10,20,30,0)", Color::fromBytes(10, 20, 30, 0)},
        {"rgb(300,-5,3)", Color::fromBytes(255, 0, 3)},
        {"White", Color::fromBytes(255, 255, 255)},
        {"#12", std::nullopt},
        {"rgb(1,2)", std::nullopt},
        {"chartreuse-ish", std::nullopt},
        {"", std::nullopt},
    };
    for (const ColorCase& c : colors) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HtmlStyleSheet::parseColor(c.text), c.color);
    }
}

TEST(HtmlStyleSheetTest, MalformedAndHugeSheetsGiveFewerRulesNeverAFailure) {
    HtmlStyleSheet unbalanced;
    unbalanced.add(std::string(100000, '{') + "p{color:red}");
    // A hundred thousand unclosed braces yield no rules rather than a failure.
    EXPECT_EQ(unbalanced.ruleCount(), 0u);

    HtmlStyleSheet stray;
    stray.add("}}} p{color:#010101} /* unclosed comment p{color:#ff0000}");
    // Stray closing braces are skipped, and an unclosed comment swallows the rest of the sheet, so
    // the red rule never applies.
    EXPECT_EQ(stray.declarationsFor({element("p")}).color, Color::fromBytes(1, 1, 1));

    std::string many;
    for (int i = 0; i < 2000; ++i) {
        many += ".c" + std::to_string(i) + "{color:#010101}";
    }
    HtmlStyleSheet big;
    big.add(many);
    // Of the 2000 rules added, the sheet keeps 512.
    EXPECT_EQ(big.ruleCount(), 512u);

    HtmlStyleSheet deep;
    deep.add("a b c d e{color:#010101} a b c d{color:#020202}");
    // The five-part selector is dropped and the four-part one is kept.
    EXPECT_EQ(deep.ruleCount(), 1u) << "at most four parts a selector";
}

}  // namespace
}  // namespace platform
