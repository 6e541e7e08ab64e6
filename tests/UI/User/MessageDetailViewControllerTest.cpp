/*
 * Tests MessageDetailViewController inside a 320×568 window whose root is a navigation controller.
 * Each test builds a message dictionary with `message`, then presents or pushes the controller.
 * ScreenDriver taps the back and link buttons, and the tests check the label layout, the link
 * button, the read marks and the dismissal. Read marks are checked in two places:
 * ManagerGlobeUntil's shared list, and the property-list file that `markOnDisk` reads back by
 * index.
 */
#include "src/UI/User/MessageDetailViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

using platform::Value;
using Message = ManagerGlobeUntil::Message;

// Keys in `extra` are written after the base entries, so they can add link keys such as "0" and
// "2" or replace a base key. Each call makes a new shared object, so two calls with the same bid
// give two distinct entries.
Message message(const std::string& bid, const std::string& read, Value::Dictionary extra = {}) {
    Value::Dictionary entries{
        {"aps", Value::dictionary({{"alert", "这是一条推送消息，内容较长，需要换行显示出来。"}})},
        {"xg", Value::dictionary({{"bid", bid}})},
        {"MSG_ISREAD_KEY", read}};
    for (auto& [key, value] : extra) {
        entries[key] = value;
    }
    return std::make_shared<Value>(Value(std::move(entries)));
}

class MessageDetailTest : public testsupport::EnvironmentTest {
protected:
    // The window gets its root and is made key before any test presents, so presentations have a
    // visible window to attach to.
    MessageDetailTest() {
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
    }

    // With isPush false, the controller is shown modally in its own navigation controller. Running
    // the loop until idle finishes the presentation, so the view is laid out before any checks.
    std::shared_ptr<MessageDetailViewController> present(const Message& msg) {
        auto detail = platform::ViewController::make<MessageDetailViewController>();
        detail->setMsgDic(msg);
        detail->setIsPush(false);
        root_->presentViewController(platform::NavigationController::withRoot(detail), false);
        environment_.loop().runUntilIdle();
        return detail;
    }
    // The back control is the left bar item's custom view. Advancing the loop by 1 after the tap
    // lets the resulting dismissal or pop run.
    void tapBack(MessageDetailViewController& detail) {
        const auto item = detail.navigationItem().leftBarButtonItem();
        ASSERT_TRUE(item && item->customView);
        testsupport::ScreenDriver driver;
        ASSERT_TRUE(driver.tap(*item->customView)) << driver.lastError();
        environment_.loop().advance(1);
    }
    static std::vector<Message>& stored() {
        return ManagerGlobeUntil::sharedManager().notifactionMsgListArr();
    }
    // Returns an empty string when the file cannot be read. Otherwise it reads MSG_ISREAD_KEY of
    // entry `index` under MAS_ALL_KEY.
    static std::string markOnDisk(std::size_t index) {
        const auto file = platform::PropertyList::readFile(ManagerGlobeUntil::notificationListFile());
        return file ? (*file)["MAS_ALL_KEY"].at(index)["MSG_ISREAD_KEY"].stringValue() : "";
    }

    std::shared_ptr<platform::Window> window_ =
        platform::View::make<platform::Window>(platform::Rect(0, 0, 320, 568));
    std::shared_ptr<platform::NavigationController> root_ =
        platform::NavigationController::withRoot(platform::ViewController::make<platform::ViewController>());
};

TEST_F(MessageDetailTest, ShowsTheTextInAMeasuredMultiLineLabel) {
    const Message msg = message("1", "Y");
    auto detail = present(msg);
    EXPECT_EQ(detail->title(), "消息详情");
    EXPECT_EQ(detail->view()->backgroundColor(), platform::Color::white());
    const auto& label = detail->contentLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "这是一条推送消息，内容较长，需要换行显示出来。");
    EXPECT_EQ(label->font(), platform::Font::systemFont(16));
    EXPECT_EQ(label->numberOfLines(), 0);
    // The height is measured the same way the label is expected to be sized: 16-point system font,
    // 300 wide, at most 480 tall, word wrap.
    const double height =
        platform::TextMetrics::sizeWithFont(label->text(), platform::Font::systemFont(16),
                                            platform::Size(300, 480), platform::LineBreak::WordWrap)
            .height;
    // Requiring more than one line's height ensures the long alert text actually wraps.
    EXPECT_GT(height, platform::TextMetrics::lineHeight(platform::Font::systemFont(16)));
    EXPECT_EQ(label->frame(), platform::Rect(10, 10, 300, height));
    EXPECT_TRUE(detail->navigationItem().leftBarButtonItem().has_value());
}

TEST_F(MessageDetailTest, OffersToOpenOnlyWebLinks) {
    struct Case {
        const char* name;
        Value::Dictionary link;
        std::optional<std::string> opened;
    };
    // Key "0" wins over "2", and an empty "0" falls back to "2". A non-web scheme or a non-string
    // value yields no button, shown by a missing `opened`.
    const Case cases[] = {
        {"https under 0", {{"0", "https://m.example/a"}}, "https://m.example/a"},
        {"http under 2", {{"2", "http://m.example/b"}}, "http://m.example/b"},
        {"empty 0 falls back to 2", {{"0", ""}, {"2", "https://m.example/c"}}, "https://m.example/c"},
        {"0 before 2", {{"0", "https://m.example/d"}, {"2", "https://m.example/e"}}, "https://m.example/d"},
        {"script", {{"0", "javascript:alert(1)"}}, std::nullopt},
        {"phone", {{"0", "tel:10086"}}, std::nullopt},
        {"manifest", {{"2", "itms-services://?action=download-manifest&url=https://x"}}, std::nullopt},
        {"number", {{"0", 5}}, std::nullopt},
        {"none", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto detail = present(message("1", "Y", c.link));
        const auto& button = detail->linkButton();
        if (!c.opened) {
            EXPECT_EQ(button, nullptr);
        } else {
            ASSERT_NE(button, nullptr);
            // The y of 404 is 568 − 164, so the button sits 164 points above the window's bottom
            // edge.
            EXPECT_EQ(button->frame(), platform::Rect(10, 568 - 164, 300, 40));
            EXPECT_EQ(button->currentTitle(), "打开链接");
            testsupport::ScreenDriver driver;
            ASSERT_TRUE(driver.tap(*button)) << driver.lastError();
            ASSERT_FALSE(platform::Application::shared().openedURLs().empty());
            EXPECT_EQ(platform::Application::shared().openedURLs().back(), *c.opened);
        }
        // Each case is dismissed so the next one presents from the bare root again.
        root_->dismissViewController(false);
        environment_.loop().runUntilIdle();
    }
}

TEST_F(MessageDetailTest, GoingBackMarksAnUnreadMessageReadInTheStoredList) {
    // The stored entry itself, and an entry matched by its id.
    const Message same = message("same", "N");
    const Message byId = message("by-id", "N");
    const Message storedCopy = message("by-id", "N");
    stored() = {same, storedCopy};
    // Saves the two-entry list first, so the file holds both unread marks before any tap.
    ManagerGlobeUntil::sharedManager().updataNotificationListData();

    auto detail = present(same);
    tapBack(*detail);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
    // `same` is the stored object itself, so the mark is visible through it. Entry 1 stays unread.
    EXPECT_EQ((*same)["MSG_ISREAD_KEY"], Value("Y"));
    EXPECT_EQ(markOnDisk(0), "Y");
    EXPECT_EQ(markOnDisk(1), "N");

    // A copy with a stored id marks the first stored entry of that id where it stands.
    const Message twin = message("by-id", "N");
    stored().push_back(twin);
    // `byId` is not in the list and only shares its id. Only the first stored match, `storedCopy`
    // at index 1, is marked. The list's order and size stay the same, and the later `twin` stays
    // unread.
    detail = present(byId);
    tapBack(*detail);
    ASSERT_EQ(stored().size(), 3u);
    EXPECT_EQ(stored()[1], storedCopy);
    EXPECT_EQ(stored()[2], twin);
    EXPECT_EQ((*storedCopy)["MSG_ISREAD_KEY"], Value("Y"));
    EXPECT_EQ((*twin)["MSG_ISREAD_KEY"], Value("N"));
    EXPECT_EQ(markOnDisk(1), "Y");
    EXPECT_EQ(markOnDisk(2), "N");

    // No entry of that id: the list stays as it is.
    detail = present(message("elsewhere", "N"));
    tapBack(*detail);
    EXPECT_EQ(stored().size(), 3u);
    EXPECT_EQ(markOnDisk(2), "N");
}

TEST_F(MessageDetailTest, PushedFromTheListItPopsBack) {
    auto detail = platform::ViewController::make<MessageDetailViewController>();
    detail->setMsgDic(message("p", "Y"));
    // With isPush true, back pops the controller instead of dismissing it, which leaves only the
    // root controller on the stack.
    detail->setIsPush(true);
    root_->pushViewController(detail, false);
    environment_.loop().runUntilIdle();
    tapBack(*detail);
    EXPECT_EQ(root_->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace marlevo
