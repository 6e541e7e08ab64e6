/*
 * Drives a ChatView through a test object that is both its data source and delegate. It checks
 * where bubbles and photos land, that rendered text stays within its bubble, how the input bar
 * follows the keyboard, and what the send and camera buttons report. The fixture puts the chat
 * below a 64-point top band of a key 320×568 window, wires the source and runs the loop until
 * idle, so the first layout is done before each test. ChatInputBar's trimming is also tested on
 * its own.
 */
#include "platform/ui/ChatView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ChatBubbleCell.h"
#include "platform/ui/ChatInputBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

// One message as the source describes it; text is read for text rows and photo's size for image
// rows.
struct ChatTestRow {
    ChatBubbleSide side;
    ChatMediaType media;
    std::string text;
    Size photo;
};

class ChatTestSource : public ChatViewDataSource, public ChatViewDelegate {
public:
    std::vector<ChatTestRow> rows;
    std::vector<std::string> sent;
    int cameraPresses = 0;

    int numberOfMessages(ChatView&) override { return static_cast<int>(rows.size()); }
    ChatBubbleSide sideForRow(ChatView&, int row) override { return at(row).side; }
    ChatMediaType mediaTypeForRow(ChatView&, int row) override { return at(row).media; }
    std::optional<std::string> textForRow(ChatView&, int row) override { return at(row).text; }
    // Builds an image of the row's photo size for every row, zero-sized for text rows, always with
    // the same "photo" url.
    std::optional<Picture> imageForRow(ChatView&, int row) override {
        Image image;
        image.width = static_cast<int>(at(row).photo.width);
        image.height = static_cast<int>(at(row).photo.height);
        return Picture::fetched(std::make_shared<const Image>(image), "photo");
    }
    // Only incoming rows carry a sender name, which lets the layout test check that outgoing cells
    // hide their name label.
    std::optional<std::string> senderNameForRow(ChatView&, int row) override {
        return at(row).side == ChatBubbleSide::Incoming ? std::optional<std::string>("小马") : std::nullopt;
    }
    void didSendText(ChatView&, const std::string& text) override { sent.push_back(text); }
    void didPressCameraButton(ChatView&) override { ++cameraPresses; }

private:
    // vector::at throws on a row outside rows, so a request past numberOfMessages fails loudly.
    const ChatTestRow& at(int row) const { return rows.at(static_cast<std::size_t>(row)); }
};

class ChatViewTest : public testsupport::EnvironmentTest {
protected:
    // Members are initialised before this body, so window, chat and source all exist when they are
    // wired together.
    ChatViewTest() {
        window_->makeKeyAndVisible();
        chat_->setDataSource(source_);
        chat_->setDelegate(source_);
        window_->addSubview(chat_);
        environment_.loop().runUntilIdle();
    }

    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    // Spans y 64 to 568, so the chat's bottom meets the window's bottom.
    std::shared_ptr<ChatView> chat_ = ChatView::create(Rect(0, 64, 320, 504));
    std::shared_ptr<ChatTestSource> source_ = std::make_shared<ChatTestSource>();
};

TEST_F(ChatViewTest, IncomingBubblesSitLeftOutgoingRightAndPhotosFit) {
    source_->rows = {{ChatBubbleSide::Incoming, ChatMediaType::Text, "您好", {}},
                     {ChatBubbleSide::Outgoing, ChatMediaType::Text, "你好", {}},
                     {ChatBubbleSide::Outgoing, ChatMediaType::Image, "", {100, 400}},
                     {ChatBubbleSide::Incoming, ChatMediaType::Image, "", {60, 30}}};
    chat_->reloadData();
    window_->layoutIfNeeded();

    struct Expected {
        double left;
        double right;
        double width;
        double height;
    };
    // Text bubbles: the text (two characters of 15 points) with 12 points on each side; photos
    // scaled down to fit 160 x 160, never up.
    const Expected expected[] = {{10, 64, 54, 34}, {256, 310, 54, 34}, {270, 310, 40, 160}, {10, 70, 60, 30}};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // Brings each row into view before bubbleAt is asked for its cell.
        chat_->tableView()->scrollToRowAtIndexPath(IndexPath{0, row}, TableViewScrollPosition::None, false);
        auto cell = chat_->bubbleAt(row);
        ASSERT_NE(cell, nullptr);
        const bool photo = source_->rows[static_cast<std::size_t>(row)].media == ChatMediaType::Image;
        const Rect frame = photo ? cell->photoView()->frame() : cell->bubbleView()->frame();
        const Expected& e = expected[row];
        EXPECT_EQ(frame.minX(), e.left);
        EXPECT_EQ(frame.maxX(), e.right);
        EXPECT_EQ(frame.width(), e.width);
        EXPECT_EQ(frame.height(), e.height);
        EXPECT_EQ(cell->photoView()->isHidden(), !photo);
        // The name label is hidden exactly on outgoing rows, matching senderNameForRow.
        EXPECT_EQ(cell->nameLabel()->isHidden(),
                  source_->rows[static_cast<std::size_t>(row)].side == ChatBubbleSide::Outgoing);
    }
}

// Each text bubble is drawn around its text: no glyph of the message crosses the bubble's frame,
// whichever side, script or word length. The table behind is the colour the text is not (white
// behind the black incoming text, black behind the white outgoing text), so a glyph drawn outside
// the bubble shows as pixels unlike the table's.
TEST_F(ChatViewTest, EveryTextBubbleHoldsItsTextWhateverTheLinesAre) {
    const struct {
        ChatBubbleSide side;
        std::string text;
    } cases[] = {
        {ChatBubbleSide::Incoming, "您好，忘记密码时可以在登录页点击忘记密码，通过短信验证码重新设置密码。"},
        {ChatBubbleSide::Outgoing, "您好，忘记密码时可以在登录页点击忘记密码，通过短信验证码重新设置密码。"},
        {ChatBubbleSide::Incoming, "忘记密码时，可在登录页点击“忘记密码”，通过短信验证码重新设置。"},
        {ChatBubbleSide::Outgoing, "“忘记密码”——“忘记密码”……“忘记密码”"},
        {ChatBubbleSide::Incoming, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
        {ChatBubbleSide::Outgoing, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"},
        {ChatBubbleSide::Incoming, "Download KVR Marlevo 2.0 MAX from WWW.EXAMPLE.COM 今天 QQ WeChat 码"},
        {ChatBubbleSide::Outgoing, "Download KVR Marlevo 2.0 MAX from WWW.EXAMPLE.COM 今天 QQ WeChat 码"},
        {ChatBubbleSide::Incoming, "OK"},
        {ChatBubbleSide::Outgoing, "码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const bool incoming = c.side == ChatBubbleSide::Incoming;
        const Color table = incoming ? Color::white() : Color::black();
        chat_->setBackgroundColor(table);
        chat_->tableView()->setBackgroundColor(table);
        source_->rows = {{c.side, ChatMediaType::Text, c.text, {}}};
        chat_->reloadData();
        window_->layoutIfNeeded();
        auto cell = chat_->bubbleAt(0);
        ASSERT_NE(cell, nullptr);
        const Rect bubble = cell->bubbleView()->frameInWindow();
        // The text is laid out inside the bubble's insets.
        const Rect text = cell->messageLabel()->frameInWindow();
        EXPECT_GE(text.minX(), bubble.minX());
        EXPECT_LE(text.maxX(), bubble.maxX());
        // A bubble is at most 200 wide for text plus 12 points of padding on each side, 224 in
        // all.
        EXPECT_LE(bubble.width(), 200 + 2 * 12);

        const auto png = environment_.home() / "bubble.png";
        ASSERT_TRUE(Renderer::renderToPng(*window_, png));
        testsupport::PngPixels pixels(png);
        ASSERT_TRUE(pixels.ok());
        const testsupport::Rgba behind = incoming ? testsupport::kWhite : testsupport::Rgba{0, 0, 0, 255};
        // The bands beside the bubble, a point clear of its edge, over the bubble's height.
        const Rect left(0, bubble.minY(), std::max(0.0, bubble.minX() - 1), bubble.height());
        const Rect right(bubble.maxX() + 1, bubble.minY(), std::max(0.0, 320 - bubble.maxX() - 1),
                         bubble.height());
        // Any pixel unlike the table's colour in these bands would be text drawn outside the
        // bubble.
        EXPECT_EQ(pixels.countUnlike(left, behind), 0) << "left of " << bubble.minX();
        EXPECT_EQ(pixels.countUnlike(right, behind), 0) << "right of " << bubble.maxX();
    }
}

TEST_F(ChatViewTest, TheInputBarRidesTheKeyboardWhileFollowingIt) {
    testsupport::ScreenDriver driver(window_);
    TextField& field = chat_->textField();
    // At rest the bar's bottom is the window's bottom, 568.
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568);
    chat_->beginFollowingKeyboard();
    ASSERT_TRUE(field.becomeFirstResponder());
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568 - Keyboard::kHeight);
    // While the keyboard is up the table shrinks to 504 − 216 − 44 = 244 points.
    EXPECT_EQ(chat_->tableView()->frame().height(), 504 - 216 - 44);
    field.resignFirstResponder();
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568);
    // After ending, the bar ignores the keyboard: focusing the field again leaves it at 568.
    chat_->endFollowingKeyboard();
    ASSERT_TRUE(field.becomeFirstResponder());
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568);

    // The send button goes to the delegate with the text trimmed; the camera too. The bar rides
    // the keyboard again, so that its buttons are not under it.
    field.resignFirstResponder();
    chat_->beginFollowingKeyboard();
    // The leading space and trailing line break are trimmed before didSendText receives the text.
    ASSERT_TRUE(driver.type(field, " 问个问题\n")) << driver.lastError();
    ASSERT_TRUE(driver.tap(*chat_->inputBar()->sendButton())) << driver.lastError();
    ASSERT_TRUE(driver.tap(*chat_->inputBar()->cameraButton())) << driver.lastError();
    EXPECT_EQ(source_->sent, std::vector<std::string>{"问个问题"});
    EXPECT_EQ(source_->cameraPresses, 1);
}

TEST(ChatInputBarTest, TrimsWhiteSpaceAndLineBreaksAtBothEnds) {
    // Only the ends are trimmed; spaces and line breaks inside the text are kept, and multi-byte
    // UTF-8 space characters count as white space like ASCII ones.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\xE3\x80\x80全角空格\xE3\x80\x80", "全角空格"},
        {"\xC2\xA0no-break\xC2\xA0", "no-break"},
        {"  中 间 留着  ", "中 间 留着"},
        {"\n第一行\n第二行\n", "第一行\n第二行"},
    };
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(ChatInputBar::trimmed(text), trimmed) << text;
    }
}

}  // namespace
}  // namespace platform
