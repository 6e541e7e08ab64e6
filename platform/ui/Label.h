#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace platform {

enum class TextAlignment { Left, Center, Right };

// A run of characters of a label's text drawn in another colour.
struct ColoredRange {
    std::size_t start = 0;   // in characters (code points), not bytes
    std::size_t length = 0;  // in characters
    Color color;

    bool operator==(const ColoredRange&) const = default;
};

// Read-only text. Measured with TextMetrics, so sizes are the same on every machine.
class Label : public View {
public:
    explicit Label(Rect frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    // The most lines shown; 0 means as many as the text needs. 1 by default.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreak lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreak mode);

    // One range of the text in another colour (the attributed text the screens need); setting
    // the text keeps it, so set the text first. A range past the end of the text colours what
    // exists of it.
    const std::optional<ColoredRange>& coloredRange() const { return coloredRange_; }
    void setColoredRange(std::optional<ColoredRange> range) { coloredRange_ = range; }
    // The colour the character at that index is drawn in.
    Color colorOfCharacter(std::size_t index) const;

    // The text laid out in the current bounds, as it is drawn. On one line, text wider than the
    // label ends in "…" where it is cut.
    TextLayout textLayout() const;

    // The text's size: one line as wide as it needs when numberOfLines is 1, otherwise wrapped
    // within size.width (no limit when it is 0 or less) and cut to numberOfLines.
    Size sizeThatFits(Size size) const override;

    void draw(Painter& painter) const override;

    void describeOnScreen(ScreenDescription& screen) const override;
    void describeInRow(std::vector<std::string>& texts) const override;
    std::vector<std::string> shownTexts() const override { return {text()}; }

protected:
    std::string descriptionDetails() const override;

private:
    std::string text_;
    Font font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreak lineBreak_ = LineBreak::WordWrap;
    std::optional<ColoredRange> coloredRange_;
};

}  // namespace platform
