// Text longer than its input: a field or a text view keeps it inside itself, and shows the end
// where the caret is while it is edited, as a phone's text inputs do. Each case lays out an input
// as a screen of the app does, with what stands beside it, and compares the picture with a long
// text to the one with a short text: outside the input nothing may change.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using testsupport::PngPixels;
using testsupport::Rgba;

namespace {

const Rgba kCaretBlue{0, 122, 255, 255};
const Rgba kInk{0, 0, 0, 255};

class LongTextDrawingTest : public testsupport::EnvironmentTest {
protected:
    LongTextDrawingTest() {
        window->setBackgroundColor(Color::fromBytes(243, 243, 243));
        window->makeKeyAndVisible();
    }

    std::filesystem::path render(const std::string& name) {
        window->layoutIfNeeded();
        auto file = environment_.home() / (name + ".png");
        EXPECT_TRUE(Renderer::renderToPng(*window, file));
        return file;
    }

    // A button with a title on a coloured ground, as the screens put beside their inputs.
    void addNeighbour(const Rect& frame, const std::string& title) {
        auto button = View::make<Button>(frame);
        button->setTitle(title, ControlStateNormal);
        button->setTitleColor(Color::black(), ControlStateNormal);
        button->setBackgroundColor(Color::fromBytes(216, 216, 216));
        window->addSubview(button);
    }

    void clearWindow() {
        const std::vector<std::shared_ptr<View>> shown = window->subviews();
        for (const auto& view : shown) {
            view->removeFromSuperview();
        }
    }

    std::string screenText() {
        window->layoutIfNeeded();
        ScreenLookup lookup(window);
        ScreenDescription screen(lookup);
        screen.describeScreen(*window);
        return screen.text();
    }

    std::shared_ptr<Window> window = View::make<Window>(Rect(0, 0, 320, 568));
};

// One-line fields as the screens have them.
struct FieldCase {
    const char* name;
    Rect frame;
    double fontSize;
    TextAlignment alignment;
    TextBorderStyle border;
    double leftInset;  // a spacer at the left end, 0 for none
    double rightView;  // the side of a square right view (a magnifier), 0 for none
    Rect neighbour;    // the button or label beside the field
    const char* neighbourTitle;
    // Where the text may show: between the side views, inside the field's edge (points); it keeps
    // off the field's top and bottom edges too.
    double textLeft;
    double textRight;
    const char* shortText;
    const char* longText;
};

const FieldCase kFields[] = {
    // The app search: a rounded field with a magnifier inside its right end, 取消 beside it.
    {"search", Rect(50, 28, 210, 28), 15, TextAlignment::Left, TextBorderStyle::RoundedRect, 8, 17,
     Rect(264, 20, 50, 44), "取消", 58, 237, "智慧", "智慧钢仓物流管理平台与供应链金融服务中心steel"},
    // The feedback chat: a field with a spacer at its left, 发送 beside it.
    {"chat", Rect(44, 6, 206, 32), 16, TextAlignment::Left, TextBorderStyle::Bezel, 8, 0,
     Rect(256, 6, 52, 32), "发送", 52, 249, "忘记密码",
     "忘记密码怎么办呢我已经试了三次都不行请帮帮我谢谢你们"},
    // The code step: the code field with the countdown button beside it.
    {"code", Rect(20, 93, 170, 40), 17, TextAlignment::Left, TextBorderStyle::Line, 8, 0,
     Rect(200, 93, 100, 40), "58秒后重新获取", 28, 189, "2468", "24681012345678901234567890123456789"},
    // The nick name: a centred field without a border, its label at its left.
    {"nick name", Rect(50, 110, 270, 24), 17, TextAlignment::Center, TextBorderStyle::None, 0, 0,
     Rect(10, 110, 40, 24), "昵称", 50, 320, "新名字", "这是一个非常非常长的新名字用来试一试"},
};

std::shared_ptr<TextField> makeField(const FieldCase& c) {
    auto field = View::make<TextField>(c.frame);
    field->setFont(Font::systemFont(c.fontSize));
    field->setTextAlignment(c.alignment);
    field->setBorderStyle(c.border);
    if (c.border == TextBorderStyle::None) {
        field->setBackgroundColor(Color::white());
    }
    if (c.leftInset > 0) {
        field->setLeftView(View::make<View>(Rect(0, 0, c.leftInset, 1)));
        field->setLeftViewMode(TextFieldViewMode::Always);
    }
    if (c.rightView > 0) {
        auto magnifier = View::make<View>(Rect(0, 0, c.rightView, c.rightView));
        magnifier->setBackgroundColor(Color::fromBytes(149, 148, 148));
        field->setRightView(magnifier);
        field->setRightViewMode(TextFieldViewMode::Always);
    }
    return field;
}

// While the field is edited its long text stays inside it (not a pixel beside it differs from
// the picture with the short text: the border, the magnifier, the button or label next to it),
// and it shows the text's end with the caret just after it, at the right end of the room.
TEST_F(LongTextDrawingTest, AnEditedFieldKeepsALongTextInsideAndShowsItsEndAtTheCaret) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        clearWindow();
        addNeighbour(c.neighbour, c.neighbourTitle);
        auto field = makeField(c);
        window->addSubview(field);
        field->setText(c.shortText);
        ASSERT_TRUE(field->becomeFirstResponder());
        const PngPixels shortText(render(std::string(c.name) + "-short"));
        field->setText(c.longText);
        const PngPixels longText(render(std::string(c.name) + "-long"));
        ASSERT_TRUE(shortText.ok());
        ASSERT_TRUE(longText.ok());

        const Rect room(c.textLeft, c.frame.minY() + 1, c.textRight - c.textLeft, c.frame.height() - 2);
        EXPECT_EQ(longText.countChangedOutside(shortText, room), 0);
        // The caret at the right end of the room, the last glyph just before it.
        const auto [firstBlue, lastBlue] = longText.columnsWith(c.frame, kCaretBlue, 30);
        ASSERT_GE(firstBlue, 0);
        EXPECT_GE(firstBlue, static_cast<int>((c.textRight - 4) * 2));
        EXPECT_LE(lastBlue, static_cast<int>(c.textRight * 2));
        const auto [firstInk, lastInk] = longText.columnsWith(room, kInk, 150);
        ASSERT_GE(lastInk, 0);
        EXPECT_GT(firstBlue, lastInk);
        EXPECT_LE(firstBlue - lastInk, 6);
        // The text fills the room from its left end.
        EXPECT_LE(firstInk, static_cast<int>((c.textLeft + 4) * 2));
        EXPECT_NE(screenText().find(std::string("<") + c.longText + "|>"), std::string::npos) << screenText();
        ASSERT_TRUE(field->resignFirstResponder());
    }
}

// A field not being edited shows a long text from its start (a centred one too), still inside it;
// the console still gives the whole text.
TEST_F(LongTextDrawingTest, AFieldNotEditedShowsALongTextFromItsStartAndTheConsoleShowsItWhole) {
    for (const FieldCase& c : kFields) {
        SCOPED_TRACE(c.name);
        clearWindow();
        addNeighbour(c.neighbour, c.neighbourTitle);
        auto field = makeField(c);
        window->addSubview(field);
        field->setText(c.shortText);
        const PngPixels shortText(render(std::string(c.name) + "-short"));
        field->setText(c.longText);
        const PngPixels longText(render(std::string(c.name) + "-long"));
        ASSERT_TRUE(shortText.ok());
        ASSERT_TRUE(longText.ok());

        const Rect room(c.textLeft, c.frame.minY() + 1, c.textRight - c.textLeft, c.frame.height() - 2);
        EXPECT_EQ(longText.countChangedOutside(shortText, room), 0);
        EXPECT_EQ(longText.columnsWith(c.frame, kCaretBlue, 30).first, -1);
        // The first glyph at the room's left end: its ink within 3 points of it.
        const auto [firstInk, lastInk] = longText.columnsWith(room, kInk, 150);
        ASSERT_GE(firstInk, 0);
        EXPECT_GE(firstInk, static_cast<int>(c.textLeft * 2));
        EXPECT_LE(firstInk, static_cast<int>((c.textLeft + 3) * 2));
        EXPECT_GE(lastInk, static_cast<int>((c.textRight - 20) * 2));
        EXPECT_NE(screenText().find(std::string("<") + c.longText + ">"), std::string::npos) << screenText();
    }
}

// Multi-line entries as the screens have them, with what lies under them.
struct ViewCase {
    const char* name;
    Rect frame;
    double fontSize;
    Rect below[2];  // the buttons under the entry (empty: none)
    const char* belowTitles[2];
    const char* shortText;
    std::string longText;
};

constexpr const char* kLongComment =
    "这篇文章写得很好，物流行业的数字化转型确实是大势所趋，希望平台能够提供更多这样的深度报道，"
    "也希望能看到更多关于钢铁供应链金融的案例分析和数据，谢谢编辑的辛苦工作！";

// A praise of 66 characters, four lines of the share edit view.
const std::string kPraise =
    std::string("这个应用非常好用，界面清晰，功能齐全，操作也很方便，推荐给同行的朋友们使用，") +
    "希望以后能增加更多的报表功能和导出功能，期待下一个版本！";
// Sixteen lines in the share edit view, which shows thirteen and a half.
const std::string kLongShare = kPraise + kPraise + kPraise + kPraise;

const ViewCase kViews[] = {
    // The article's comment entry lifted onto the keyboard: 取消 and 发表 under it.
    {"comment",
     Rect(8, 250, 304, 60),
     15,
     {Rect(152, 316, 76, 30), Rect(236, 316, 76, 30)},
     {"取消", "发表"},
     "写得好",
     kLongComment},
    // The app's rating entry: 取消 and 提交 under it.
    {"rating",
     Rect(15, 242, 290, 60),
     16,
     {Rect(15, 307, 102, 35), Rect(203, 307, 102, 35)},
     {"取消", "提交"},
     "好用",
     kLongComment},
    // The share edit view, down to just above the keyboard.
    {"share edit",
     Rect(10, 74, 300, 274),
     16,
     {Rect(), Rect()},
     {"", ""},
     "我在Marlevo上发现了'金属行情宝'",
     kLongShare},
};

std::shared_ptr<TextView> makeTextView(const ViewCase& c) {
    auto view = View::make<TextView>(c.frame);
    view->setFont(Font::systemFont(c.fontSize));
    view->setBackgroundColor(Color::white());
    return view;
}

// While a text view is edited its long text stays inside it and its last line, the caret's, shows
// at its bottom, inside its margin; when it is not edited it shows its first line at its top.
TEST_F(LongTextDrawingTest, AnEditedTextViewKeepsALongTextInsideAndTheCaretsLineInView) {
    for (const ViewCase& c : kViews) {
        SCOPED_TRACE(c.name);
        clearWindow();
        for (int i = 0; i < 2; ++i) {
            if (!c.below[i].isEmpty()) {
                addNeighbour(c.below[i], c.belowTitles[i]);
            }
        }
        auto view = makeTextView(c);
        window->addSubview(view);
        view->setText(c.shortText);
        ASSERT_TRUE(view->becomeFirstResponder());
        const PngPixels shortText(render(std::string(c.name) + "-short"));
        // Typed, as a person does: the end of the text is what was typed last.
        ASSERT_TRUE(view->paste(c.longText));
        const PngPixels longText(render(std::string(c.name) + "-long"));
        ASSERT_TRUE(shortText.ok());
        ASSERT_TRUE(longText.ok());

        EXPECT_EQ(longText.countChangedOutside(shortText, c.frame), 0);
        // The caret a line high (floor(1.2 × the font size)) ending at the bottom margin, 8 points
        // above the view's bottom, with the last glyph just before it.
        const double lineHeight = c.fontSize == 15 ? 18 : 19;
        const auto [topBlue, bottomBlue] = longText.rowsWith(c.frame, kCaretBlue, 30);
        EXPECT_GE(topBlue, 0) << "no caret in the view";
        if (topBlue >= 0) {
            EXPECT_NEAR(bottomBlue, (c.frame.maxY() - 8) * 2 - 1, 1);
            EXPECT_NEAR(bottomBlue - topBlue + 1, lineHeight * 2, 1);
            const Rect caretLine(c.frame.minX(), topBlue / 2.0, c.frame.width(), lineHeight);
            const auto [firstBlue, lastBlue] = longText.columnsWith(caretLine, kCaretBlue, 30);
            const auto [firstInk, lastInk] = longText.columnsWith(caretLine, kInk, 150);
            EXPECT_GE(lastInk, 0);
            EXPECT_GT(firstBlue, lastInk);
            EXPECT_LE(firstBlue - lastInk, c.fontSize * 2);  // within the last character ("！")
        }

        ASSERT_TRUE(view->resignFirstResponder());
        view->setText(c.shortText);
        const PngPixels shortDone(render(std::string(c.name) + "-short-done"));
        view->setText(c.longText);
        const PngPixels longDone(render(std::string(c.name) + "-long-done"));
        EXPECT_EQ(longDone.countChangedOutside(shortDone, c.frame), 0);
        EXPECT_EQ(longDone.rowsWith(c.frame, kCaretBlue, 30).first, -1);
        // The first line 8 points under the top.
        const auto [topInk, bottomInk] = longDone.rowsWith(c.frame, kInk, 150);
        ASSERT_GE(topInk, 0);
        EXPECT_GE(topInk, static_cast<int>((c.frame.minY() + 8) * 2));
        EXPECT_LE(topInk, static_cast<int>((c.frame.minY() + 8 + 4) * 2));
    }
}

}  // namespace
