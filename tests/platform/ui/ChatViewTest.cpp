#include "platform/ui/ChatView.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "platform/ui/ChatBubbleCell.h"
#include "platform/ui/ChatInputBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace platform {
namespace {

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
    std::optional<Picture> imageForRow(ChatView&, int row) override {
        Image image;
        image.width = static_cast<int>(at(row).photo.width);
        image.height = static_cast<int>(at(row).photo.height);
        return Picture::fetched(std::make_shared<const Image>(image), "photo");
    }
    std::optional<std::string> senderNameForRow(ChatView&, int row) override {
        return at(row).side == ChatBubbleSide::Incoming ? std::optional<std::string>("小马") : std::nullopt;
    }
    void didSendText(ChatView&, const std::string& text) override { sent.push_back(text); }
    void didPressCameraButton(ChatView&) override { ++cameraPresses; }

private:
    const ChatTestRow& at(int row) const { return rows.at(static_cast<std::size_t>(row)); }
};

class ChatViewTest : public testsupport::EnvironmentTest {
protected:
    ChatViewTest() {
        window_->makeKeyAndVisible();
        chat_->setDataSource(source_);
        chat_->setDelegate(source_);
        window_->addSubview(chat_);
        environment_.loop().runUntilIdle();
    }

    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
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
        EXPECT_EQ(cell->nameLabel()->isHidden(),
                  source_->rows[static_cast<std::size_t>(row)].side == ChatBubbleSide::Outgoing);
    }
}

TEST_F(ChatViewTest, TheInputBarRidesTheKeyboardWhileFollowingIt) {
    testsupport::ScreenDriver driver(window_);
    TextField& field = chat_->textField();
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568);
    chat_->beginFollowingKeyboard();
    ASSERT_TRUE(field.becomeFirstResponder());
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568 - Keyboard::kHeight);
    EXPECT_EQ(chat_->tableView()->frame().height(), 504 - 216 - 44);
    field.resignFirstResponder();
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568);
    chat_->endFollowingKeyboard();
    ASSERT_TRUE(field.becomeFirstResponder());
    EXPECT_EQ(chat_->inputBar()->frameInWindow().maxY(), 568);

    // The send button goes to the delegate with the text trimmed; the camera too.
    ASSERT_TRUE(driver.type(field, " 问个问题\n")) << driver.lastError();
    ASSERT_TRUE(driver.tap(*chat_->inputBar()->sendButton())) << driver.lastError();
    ASSERT_TRUE(driver.tap(*chat_->inputBar()->cameraButton())) << driver.lastError();
    EXPECT_EQ(source_->sent, std::vector<std::string>{"问个问题"});
    EXPECT_EQ(source_->cameraPresses, 1);
}

TEST(ChatInputBarTest, TrimsWhiteSpaceAndLineBreaksAtBothEnds) {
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
