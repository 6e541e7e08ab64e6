/*
 * Tests the Label's defaults, its sizing and line layout, the colour of one character range, its
 * text description, and how one-line text is cut short with "…". Each measurement relies on the
 * widths given for system font 10: Latin characters are 5.5 wide, wide characters are 10, and
 * lines are 12 high. The expected sizes are these widths summed. The ellipsis counts as 5.5 wide.
 */
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(Label, DefaultsAreTheSystemFontInBlackOnOneLine) {
    auto label = View::make<Label>();
    EXPECT_EQ(label->font(), Font::systemFont(17));
    EXPECT_EQ(label->textColor(), Color::black());
    EXPECT_EQ(label->textAlignment(), TextAlignment::Left);
    EXPECT_EQ(label->numberOfLines(), 1);
    EXPECT_EQ(label->lineBreakMode(), LineBreak::WordWrap);
    EXPECT_FALSE(label->isUserInteractionEnabled());
}

TEST(Label, SizeToFitMeasuresWithTheTextMetrics) {
    struct Case {
        const char* name;
        std::string text;
        Font font;
        double width;  // the label's width before sizing
        int lines;
        Size expected;
    };
    // For example, "aaaa bbbb cccc" is 14 characters × 5.5 = 77 wide on one line. At width 45,
    // "aaaa bbbb" (49.5) does not fit, so each word of 22 gets its own line, 3 × 12 = 36 high. At
    // width 49.5 it just fits, leaving two lines. Six wide characters at width 40 wrap as four and
    // two.
    const Font body = Font::systemFont(10);  // 5.5 a Latin character, 10 a wide one, lines 12 high
    const Case cases[] = {
        {"one line ignores the width", "aaaa bbbb cccc", body, 20, 1, {77, 12}},
        {"wraps within the width", "aaaa bbbb cccc", body, 45, 0, {22, 36}},
        {"keeps at most the lines asked", "aaaa bbbb cccc", body, 45, 2, {22, 24}},
        {"a line that just fits", "aaaa bbbb cccc", body, 49.5, 0, {49.5, 24}},
        {"wide characters break anywhere", "加载完成加载", body, 40, 0, {40, 24}},
        {"a line break starts a line", "ab\ncd", body, 100, 0, {11, 24}},
        {"empty text has no size", "", body, 100, 0, {0, 0}},
        {"the default font", "赞", Font(), 100, 1, {17, 20}},
    };
    // The label starts at height 300 so that only the width and line limit shape the result, and
    // its origin (5, 6) must survive the sizing.
    for (const Case& c : cases) {
        auto label = View::make<Label>(Rect(5, 6, c.width, 300));
        label->setText(c.text);
        label->setFont(c.font);
        label->setNumberOfLines(c.lines);
        label->sizeToFit();
        EXPECT_EQ(label->frame(), Rect(Point{5, 6}, c.expected)) << c.name;
        // A one-line label is measured with width 0, which the first case shows is unbounded: it
        // comes out at 77 even though the label is only 20 wide.
        EXPECT_EQ(label->frame().size,
                  TextMetrics::sizeWithFont(c.text, c.font, Size{c.lines == 1 ? 0 : c.width, 0},
                                            LineBreak::WordWrap, c.lines))
            << c.name;
    }
}

TEST(Label, TextLayoutFollowsTheBoundsAndLineLimit) {
    auto label = View::make<Label>(Rect(0, 0, 45, 100));
    label->setFont(Font::systemFont(10));
    label->setText("aaaa bbbb cccc");
    // Width 45 is narrower than the 77 of the whole text, yet the line limit of 1 keeps a single
    // line.
    EXPECT_EQ(label->textLayout().lines.size(), 1u);  // one line by default, not wrapped
    label->setNumberOfLines(0);
    ASSERT_EQ(label->textLayout().lines.size(), 3u);
    EXPECT_EQ(label->textLayout().lines[1].text, "bbbb");
    // A height of 30 holds two 12-high lines (24) but not a third (36), so only whole lines are
    // kept.
    label->setFrame(Rect(0, 0, 45, 30));  // only two whole lines fit
    EXPECT_EQ(label->textLayout().lines.size(), 2u);
}

TEST(Label, OneCharacterRangeHasItsOwnColour) {
    auto label = View::make<Label>();
    label->setText("共3条评论");
    label->setTextColor(Color::gray());
    // The range is character 1, length 1, which is the "3". The characters on either side keep the
    // label's text colour.
    label->setColoredRange(ColoredRange{1, 1, Color::red()});
    EXPECT_EQ(label->colorOfCharacter(0), Color::gray());
    EXPECT_EQ(label->colorOfCharacter(1), Color::red());
    EXPECT_EQ(label->colorOfCharacter(2), Color::gray());
    // A range running past the end reaches the last character, "论" at index 4.
    label->setColoredRange(ColoredRange{3, 100, Color::blue()});  // past the end: the rest of it
    EXPECT_EQ(label->colorOfCharacter(2), Color::gray());
    EXPECT_EQ(label->colorOfCharacter(4), Color::blue());
    label->setColoredRange(std::nullopt);
    EXPECT_EQ(label->colorOfCharacter(4), Color::gray());
}

TEST(Label, DescriptionShowsTheTextAndWhatIsNotDefault) {
    auto label = View::make<Label>(Rect(0, 0, 50, 15));
    label->setText("赞");
    // At the defaults the description shows only the class, the frame, "no-touch" and the quoted
    // text. The later settings append only what differs from the defaults.
    EXPECT_EQ(label->describe(), "Label {{0, 0}, {50, 15}} no-touch \"赞\"\n");
    label->setFont(Font::boldSystemFont(14));
    label->setTextColor(Color::fromBytes(0xa0, 0xa0, 0xa0));
    label->setNumberOfLines(0);
    EXPECT_EQ(label->describe(),
              "Label {{0, 0}, {50, 15}} no-touch \"赞\" font=bold system 14 color=#a0a0a0 lines=0\n");
}

// A one-line label keeps within its width: the tail that does not fit gives way to "…", and
// sizing to fit still measures the whole text.
TEST(Label, OneLineTextWiderThanTheLabelEndsInAnEllipsis) {
    const struct {
        const char* name;
        const char* text;
        double width;
        const char* shown;
        double shownWidth;
    } cases[] = {
        {"latin", "aaaa bbbb cccc", 50, "aaaa bbb…", 49.5},
        {"spaces before the cut are dropped", "aaaa bbbb cccc", 33, "aaaa…", 27.5},
        {"chinese", "收藏的文章标题很长", 50, "收藏的文…", 45.5},
        {"just fits", "收藏的文章", 50, "收藏的文章", 50},
        {"short text", "赞", 50, "赞", 10},
        {"only the ellipsis fits", "收藏", 8, "…", 5.5},
        {"no width yet", "收藏的文章标题很长", 0, "收藏的文章标题很长", 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto label = View::make<Label>(Rect(0, 0, c.width, 20));
        label->setFont(Font::systemFont(10));
        label->setText(c.text);
        const TextLayout layout = label->textLayout();
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_EQ(layout.lines[0].text, c.shown);
        EXPECT_EQ(layout.lines[0].width, c.shownWidth);
        EXPECT_EQ(label->text(), c.text);
    }
    auto title = View::make<Label>(Rect(0, 0, 50, 20));
    title->setFont(Font::systemFont(10));
    title->setText("收藏的文章标题很长");
    // The measured size ignores the 50 asked for and reports the whole uncut text: 9 × 10 by one
    // 12-high line.
    EXPECT_EQ(title->sizeThatFits(Size{50, 20}), (Size{90, 12}));
}
