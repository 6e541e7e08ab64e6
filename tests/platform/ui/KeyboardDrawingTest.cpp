#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/KeyboardView.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using testsupport::PngPixels;
using testsupport::Rgba;

namespace {

constexpr Rgba kKeyboardGrey{209, 213, 219, 255};

class KeyboardDrawingTest : public testsupport::EnvironmentTest {
protected:
    KeyboardDrawingTest() {
        window->setBackgroundColor(Color::white());
        window->makeKeyAndVisible();
        field->setBackgroundColor(Color::white());
        window->addSubview(field);
    }

    std::filesystem::path render(const View& view) {
        auto file = environment_.home() / "keyboard.png";
        EXPECT_TRUE(Renderer::renderToPng(view, file));
        return file;
    }

    // The labels of the keys the renderer draws over the window, in drawing order.
    std::vector<std::string> keyLabels() {
        std::vector<std::string> labels;
        for (const TextOnScreen& text : Renderer::textsOnScreen(*window)) {
            if (text.viewClass == "KeyboardView") {
                EXPECT_TRUE(text.shows) << text.text;
                EXPECT_GE(text.pixels.y(), 352 * 2) << text.text;
                labels.push_back(text.text);
            }
        }
        return labels;
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<TextField> field = View::make<TextField>(Rect(20, 100, 280, 30));
};

TEST_F(KeyboardDrawingTest, TheKeyboardIsDrawnAtTheBottomWhileAFieldIsFirstResponder) {
    // The keyboard's band: 216 high across the bottom of the 320 x 568 screen.
    const Rect band(0, 352, 320, 216);
    {
        PngPixels without(render(*window));
        ASSERT_TRUE(without.ok());
        EXPECT_EQ(without.countUnlike(band, testsupport::kWhite, 6), 0);
    }

    ASSERT_TRUE(field->becomeFirstResponder());
    PngPixels with(render(*window));
    ASSERT_TRUE(with.ok());
    // The keyboard's grey at its edges and between the rows of keys ...
    for (const auto& [x, y] :
         {std::pair{0.5, 352.5}, std::pair{319.5, 567.5}, std::pair{0.5, 567.5}, std::pair{160.0, 353.0}}) {
        EXPECT_TRUE(testsupport::near(with.atPoint(x, y), kKeyboardGrey, 6)) << x << ", " << y;
    }
    // ... white letter keys in its top row, with their letters drawn on them ...
    const Rect topRow(0, 360, 320, 42);
    const int pixelsInRow = 640 * 84;
    const int grey = pixelsInRow - with.countUnlike(topRow, kKeyboardGrey, 20);
    const int white = pixelsInRow - with.countUnlike(topRow, testsupport::kWhite, 20);
    const int dark = pixelsInRow - with.countUnlike(topRow, {0, 0, 0, 255}, 200);
    EXPECT_GT(white, 20000);
    EXPECT_GT(grey, 3000);
    EXPECT_GT(dark, 200);
    // ... and nothing above it changes.
    EXPECT_EQ(with.countUnlike(Rect(0, 0, 320, 100), testsupport::kWhite, 6), 0);
    EXPECT_EQ(with.countUnlike(Rect(0, 140, 320, 210), testsupport::kWhite, 6), 0);

    ASSERT_TRUE(field->resignFirstResponder());
    PngPixels after(render(*window));
    EXPECT_EQ(after.countUnlike(band, testsupport::kWhite, 6), 0);
}

TEST_F(KeyboardDrawingTest, OnlyTheWindowOfTheFirstResponderShowsTheKeyboard) {
    auto other = View::make<Window>(Rect(0, 0, 320, 568));
    other->setBackgroundColor(Color::white());
    ASSERT_TRUE(field->becomeFirstResponder());
    PngPixels pixels(render(*other));
    ASSERT_TRUE(pixels.ok());
    EXPECT_EQ(pixels.countUnlike(Rect(0, 352, 320, 216), testsupport::kWhite, 6), 0);
}

TEST_F(KeyboardDrawingTest, TheFieldBeingEditedDrawsItsCaretWhereItsTextEnds) {
    const Rgba kCaretBlue{0, 122, 255, 255};
    const Rect inField(20, 100, 280, 30);
    struct Case {
        TextAlignment alignment;
        const char* text;
        double caretX;  // the middle of the 2-point bar
    };
    // "abc" in the system font of 17 is 28.05 points wide; the bar stays inside the field.
    const Case cases[] = {
        {TextAlignment::Left, "", 21},    {TextAlignment::Left, "abc", 48.05},
        {TextAlignment::Center, "", 160}, {TextAlignment::Center, "abc", 174.025},
        {TextAlignment::Right, "", 299},  {TextAlignment::Right, "abc", 299},
    };
    ASSERT_TRUE(field->becomeFirstResponder());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " aligned " + std::to_string(static_cast<int>(c.alignment)));
        field->setTextAlignment(c.alignment);
        field->setText(c.text);
        PngPixels pixels(render(*window));
        ASSERT_TRUE(pixels.ok());
        const Rect bar(c.caretX - 1.5, 100, 3, 30);
        const int inBar =
            static_cast<int>(bar.width() * bar.height() * 4) - pixels.countUnlike(bar, kCaretBlue, 30);
        const int anywhere = static_cast<int>(inField.width() * inField.height() * 4) -
                             pixels.countUnlike(inField, kCaretBlue, 30);
        EXPECT_GT(inBar, 60);
        EXPECT_EQ(anywhere, inBar);
    }
    ASSERT_TRUE(field->resignFirstResponder());
    PngPixels after(render(*window));
    EXPECT_EQ(after.countUnlike(inField, kCaretBlue, 30), static_cast<int>(280 * 30 * 4));
}

// The caret stands just after the glyphs as drawn: right of their last inked column, by no more
// than 3 points (the last glyph's own side bearing), never over them.
TEST_F(KeyboardDrawingTest, TheCaretFollowsTheGlyphsDrawnSecureDotsIncluded) {
    const Rgba kCaretBlue{0, 122, 255, 255};
    const Rgba kInk{0, 0, 0, 255};
    struct Case {
        const char* text;
        bool secure;
        TextAlignment alignment;
    };
    const Case cases[] = {
        {"12345678", true, TextAlignment::Left},    {"password", true, TextAlignment::Left},
        {"12345678", true, TextAlignment::Center},  {"abcdefgh", false, TextAlignment::Left},
        {"WWWWMMMM", false, TextAlignment::Left},   {"智慧钢仓", false, TextAlignment::Left},
        {"iiiiiiii", false, TextAlignment::Center},
    };
    field->setFont(Font::systemFont(17));
    ASSERT_TRUE(field->becomeFirstResponder());
    const Rect inField(20, 100, 280, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.secure ? " secure" : "") + " aligned " +
                     std::to_string(static_cast<int>(c.alignment)));
        field->setSecureTextEntry(c.secure);
        field->setTextAlignment(c.alignment);
        field->setText(c.text);
        PngPixels pixels(render(*window));
        ASSERT_TRUE(pixels.ok());
        // The glyphs (dark, far from the caret's blue), and the caret.
        const auto [firstInk, lastInk] = pixels.columnsWith(inField, kInk, 150);
        const auto [firstBlue, lastBlue] = pixels.columnsWith(inField, kCaretBlue, 30);
        ASSERT_GE(lastInk, 0);
        ASSERT_GE(firstBlue, 0);
        EXPECT_GT(firstBlue, lastInk);
        EXPECT_LE(firstBlue - lastInk, 6);  // pixels: the last glyph's own side bearing
        EXPECT_LE(lastBlue - firstBlue, 4);
    }
}

// A text view keeps its text 8 points inside its edges, and draws its caret while it is edited:
// where its text will begin when it is empty, just after its last line's glyphs when it is not.
TEST_F(KeyboardDrawingTest, ATextViewKeepsAMarginAndDrawsItsCaretWhileEdited) {
    const Rgba kCaretBlue{0, 122, 255, 255};
    const Rgba kInk{0, 0, 0, 255};
    const Rect box(20, 200, 280, 60);
    auto textView = View::make<TextView>(box);
    textView->setBackgroundColor(Color::white());
    textView->setFont(Font::systemFont(15));
    window->addSubview(textView);
    struct Case {
        const char* text;
        bool editing;
        double caretLeft;  // points in the window; 0: no caret
    };
    const Case cases[] = {
        {"", false, 0},
        {"", true, 28},
        {"abc", false, 0},
        {"abc", true, -1},  // after the glyphs
        {"第一行\nabc", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.editing ? " editing" : ""));
        textView->setText(c.text);
        if (c.editing) {
            ASSERT_TRUE(textView->becomeFirstResponder());
        } else if (textView->isFirstResponder()) {
            ASSERT_TRUE(textView->resignFirstResponder());
        }
        PngPixels pixels(render(*window));
        ASSERT_TRUE(pixels.ok());
        const auto [firstBlue, lastBlue] = pixels.columnsWith(box, kCaretBlue, 30);
        if (!c.editing) {
            EXPECT_EQ(firstBlue, -1);
        }
        if (*c.text != '\0') {
            // Nothing of the text within 8 points of the left and top edges.
            EXPECT_EQ(pixels.countUnlike(Rect(box.x(), box.y(), 8, box.height()), testsupport::kWhite, 30),
                      0);
            EXPECT_EQ(pixels.countUnlike(Rect(box.x(), box.y(), box.width(), 8), testsupport::kWhite, 30), 0);
            EXPECT_GT(pixels.countUnlike(Rect(box.x() + 8, box.y() + 8, 40, 18), testsupport::kWhite, 30),
                      20);
        }
        if (!c.editing) {
            continue;
        }
        ASSERT_GE(firstBlue, 0);
        EXPECT_LE(lastBlue - firstBlue, 4);
        if (c.caretLeft > 0) {
            EXPECT_NEAR(firstBlue, c.caretLeft * 2, 1);
            continue;
        }
        // On the text's last line, just after its glyphs.
        const double lastLineTop =
            box.y() + 8 + (std::string(c.text).find('\n') == std::string::npos ? 0 : 18);
        const Rect lastLine(box.x(), lastLineTop, box.width(), 18);
        const auto [firstInk, lastInk] = pixels.columnsWith(lastLine, kInk, 150);
        ASSERT_GE(lastInk, 0);
        EXPECT_GT(firstBlue, lastInk);
        EXPECT_LE(firstBlue - lastInk, 6);
        EXPECT_GT(pixels.countUnlike(lastLine, kCaretBlue, 30), 0);
        EXPECT_LT(pixels.countUnlike(lastLine, kCaretBlue, 30), static_cast<int>(box.width() * 18 * 4));
    }
}

TEST_F(KeyboardDrawingTest, TheKeyboardDrawnIsTheOneTheFieldsKeyboardTypeAsksFor) {
    const std::vector<std::string> letters = {"q", "w", "e", "r", "t", "y", "u",   "i",     "o",     "p",
                                              "a", "s", "d", "f", "g", "h", "j",   "k",     "l",     "z",
                                              "x", "c", "v", "b", "n", "m", "123", "space", "return"};
    const std::vector<std::string> punctuation = {
        "1", "2", "3", "4", "5",  "6", "7", "8", "9", "0", "-",   "/",   ":",     ";",     "(",
        ")", "$", "&", "@", "\"", ".", ",", "?", "!", "'", "#+=", "ABC", "space", "return"};
    const std::vector<std::string> numberPad = {"1", "2",   "ABC", "3",    "DEF", "4",   "GHI", "5",    "JKL",
                                                "6", "MNO", "7",   "PQRS", "8",   "TUV", "9",   "WXYZ", "0"};
    std::vector<std::string> phonePad(numberPad.begin(), numberPad.end() - 1);
    phonePad.insert(phonePad.end(), {"+*#", "0"});
    struct Case {
        KeyboardType type;
        const char* kind;
        const std::vector<std::string>* keys;
    };
    const Case cases[] = {
        {KeyboardType::Default, "letters", &letters},
        {KeyboardType::AsciiCapable, "letters", &letters},
        {KeyboardType::Url, "letters", &letters},
        {KeyboardType::EmailAddress, "letters", &letters},
        {KeyboardType::NumbersAndPunctuation, "numbers and punctuation", &punctuation},
        {KeyboardType::NumberPad, "number pad", &numberPad},
        {KeyboardType::PhonePad, "phone pad", &phonePad},
    };
    auto other = View::make<TextField>(Rect(20, 200, 280, 30));
    window->addSubview(other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        field->setKeyboardType(c.type);
        other->setKeyboardType(KeyboardType::Default);
        ASSERT_TRUE(field->becomeFirstResponder());
        EXPECT_EQ(keyLabels(), *c.keys);
        EXPECT_EQ(KeyboardView::nameOf(KeyboardView::kindFor(c.type)), c.kind);
        // The keyboard follows the focus to a field that asks for another one.
        ASSERT_TRUE(other->becomeFirstResponder());
        EXPECT_EQ(keyLabels(), letters);
    }
    ASSERT_TRUE(other->resignFirstResponder());
    EXPECT_TRUE(keyLabels().empty());
}

TEST_F(KeyboardDrawingTest, ANumberPadIsThreeColumnsOfWhiteKeysWithDeleteOnTheGround) {
    field->setKeyboardType(KeyboardType::NumberPad);
    ASSERT_TRUE(field->becomeFirstResponder());
    PngPixels pixels(render(*window));
    ASSERT_TRUE(pixels.ok());
    // Four rows of keys 46.5 high and 98.67 wide, 6 apart, from 6 below the keyboard's top
    // (352): white at the middle of each key of the first three rows and of 0 ...
    const double columns[] = {55.33, 160, 264.67};
    const double rows[] = {381.25, 433.75, 486.25, 538.75};
    for (int row = 0; row < 3; ++row) {
        for (double x : columns) {
            // Beside the digit's strokes, at the left of the key.
            EXPECT_TRUE(testsupport::near(pixels.atPoint(x - 40, rows[row]), testsupport::kWhite, 6))
                << x << ", " << rows[row];
        }
    }
    EXPECT_TRUE(testsupport::near(pixels.atPoint(120, rows[3]), testsupport::kWhite, 6));
    // ... the ground between the keys, where the number pad leaves the place of "+*#" and
    // around the delete sign.
    EXPECT_TRUE(testsupport::near(pixels.atPoint(107.33, 400), kKeyboardGrey, 6));
    EXPECT_TRUE(testsupport::near(pixels.atPoint(20, rows[3]), kKeyboardGrey, 6));
    EXPECT_TRUE(testsupport::near(pixels.atPoint(300, rows[3]), kKeyboardGrey, 6));
    EXPECT_GT(pixels.countUnlike(Rect(250, 525, 30, 28), kKeyboardGrey, 60), 20) << "the delete sign";
}

}  // namespace
