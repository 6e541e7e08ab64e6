/*
 * Drives the user message list screen through the fixture's UI driver, with messages placed
 * straight into the shared manager's stored list. Each test fills that list first, then pushes the
 * screen with `open()` and only then taps segment titles, rows or the back button, advancing the
 * environment one step after each tap. Every stored message is a shared dictionary whose
 * "MSG_ISREAD_KEY" holds "N", "Y" or nothing. The screen keeps one table per segment. It fills
 * them from those marks when it builds them, which is why a message read later keeps its old
 * segment until its table is rebuilt.
 */
#include "src/UI/User/UserMessageViewController.h"

#include <gtest/gtest.h>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeBackNavigationController.h"
#include "platform/ui/TableView.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "src/UI/User/UserCenterListTableViewCell.h"
#include "tests/support/ClientFixture.h"

namespace marlevo {
namespace {

using platform::Value;
using Message = ManagerGlobeUntil::Message;

// Builds one stored entry with the alert under "aps" and the bid under "xg". The read mark is
// written only when given, so `std::nullopt` yields an entry with no "MSG_ISREAD_KEY" at all.
Message storedMessage(Value alert, const std::string& bid, std::optional<std::string> read) {
    Value::Dictionary entries{{"aps", Value::dictionary({{"alert", std::move(alert)}})},
                              {"xg", Value::dictionary({{"bid", bid}})}};
    if (read) {
        entries["MSG_ISREAD_KEY"] = *read;
    }
    return std::make_shared<Value>(Value(std::move(entries)));
}

class UserMessageTest : public testsupport::ClientFixture {
protected:
    // Pushes without animation and runs the loop until idle, so the screen has loaded and laid out
    // its tables before any assertion reads them.
    std::shared_ptr<UserMessageViewController> open() {
        auto list = platform::ViewController::make<UserMessageViewController>();
        navigation_->pushViewController(list, false);
        environment_.loop().runUntilIdle();
        return list;
    }
    // Reads `messages()`, the list the screen currently shows. A string alert gives its text and a
    // dictionary alert gives "(dictionary)", so rows can be compared as plain strings.
    static std::vector<std::string> texts(const UserMessageViewController& list) {
        std::vector<std::string> out;
        for (const Message& message : list.messages()) {
            out.push_back((*message)["aps"]["alert"].isString() ? (*message)["aps"]["alert"].stringValue()
                                                                : "(dictionary)");
        }
        return out;
    }
    // Taps the custom view of the left bar button, then advances one step so that the pop has
    // finished when the caller checks the stack.
    void tapBack(platform::ViewController& screen) {
        const auto item = screen.navigationItem().leftBarButtonItem();
        ASSERT_TRUE(item && item->customView);
        ASSERT_TRUE(driver_->tap(*item->customView)) << driver_->lastError();
        environment_.advance(1);
    }
    // Returns the manager's own vector by reference, so assigning to it replaces what the screen
    // will read when it opens.
    static std::vector<Message>& stored() {
        return ManagerGlobeUntil::sharedManager().notifactionMsgListArr();
    }
    // Reads the mark of entry `index` under "MAS_ALL_KEY" from the manager's saved file. It gives
    // "" when the file cannot be read.
    static std::string markOnDisk(std::size_t index) {
        const auto file = platform::PropertyList::readFile(ManagerGlobeUntil::notificationListFile());
        return file ? (*file)["MAS_ALL_KEY"].at(index)["MSG_ISREAD_KEY"].stringValue() : "";
    }
};

TEST_F(UserMessageTest, ListsTheStoredMessagesOfEachSegmentOldestFirst) {
    stored() = {storedMessage("第一条未读", "1", "N"), storedMessage("第一条已读", "2", "Y"),
                storedMessage("第二条未读", "3", "N"), storedMessage("没有标记", "4", std::nullopt),
                storedMessage(Value::dictionary({{"body", "字典里的正文"}}), "5", "Y")};
    auto list = open();
    EXPECT_EQ(list->title(), "我的消息");
    EXPECT_EQ(platform::Analytics::shared().openPageViews(),
              std::vector<std::string>{"我的消息-[UserMessageViewController]"});
    ASSERT_EQ(list->tableArray().size(), 3u);

    struct Case {
        const char* segment;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"已读", {"第一条已读", "(dictionary)"}},
        {"全部", {"第一条未读", "第一条已读", "第二条未读", "没有标记", "(dictionary)"}},
        {"未读", {"第一条未读", "第二条未读"}},
    };
    // Before any tap the screen shows the unread segment: only the "N" entries, in stored order.
    EXPECT_EQ(texts(*list), cases[2].rows);
    EXPECT_NE(driver_->findByText("第二条未读"), nullptr);
    // Taps the segments in this order: "已读", then "全部", then "未读". A message with no mark appears
    // only under "全部", and the dictionary alert marked "Y" appears under "已读".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        ASSERT_TRUE(driver_->tapText(c.segment)) << driver_->lastError();
        environment_.advance(1);
        EXPECT_EQ(texts(*list), c.rows);
        // `currentIndex()` picks which of the three tables is the visible page. Its row count must
        // match the rows `messages()` reports, each row 44 high.
        platform::TableView& table = *list->tableArray()[static_cast<std::size_t>(list->currentIndex())];
        EXPECT_EQ(table.numberOfRowsInSection(0), static_cast<int>(c.rows.size()));
        EXPECT_EQ(table.rectForRowAtIndexPath(platform::IndexPath{0, 0}).height(), 44);
    }
    // A dictionary alert shows its body.
    ASSERT_TRUE(driver_->tapText("已读"));
    environment_.advance(1);
    EXPECT_NE(driver_->findByText("字典里的正文"), nullptr) << driver_->dump();
}

TEST_F(UserMessageTest, ARowIsAListRowWithItsMarkTextLineAndArrowOnAWhiteBacking) {
    stored() = {storedMessage("第一条未读", "1", "N")};
    auto list = open();
    // Cell of the first row of the first table, the page shown on opening.
    const auto cell = std::dynamic_pointer_cast<UserCenterListTableViewCell>(
        list->tableArray()[0]->cellForRowAtIndexPath(platform::IndexPath{0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->contentTextLabel()->text(), "第一条未读");
    EXPECT_EQ(cell->lineImgView()->imageName(), "news_line");
    EXPECT_EQ(cell->jiantouImgView()->imageName(), "jiantou.png");
    ASSERT_EQ(cell->iconImgView()->subviews().size(), 1u);
    const auto& mark = dynamic_cast<const platform::ImageView&>(*cell->iconImgView()->subviews()[0]);
    // The mark is the single subview of the icon view, a 3 x 3 image placed at (5, 8) inside it.
    EXPECT_EQ(mark.frame(), platform::Rect(5, 8, 3, 3));
    EXPECT_EQ(mark.imageName(), "list_or.png");
    EXPECT_EQ(cell->backgroundColor(), colorWithHexString("f3f3f3"));
    // The white 320 x 44 backing lies behind the content and leaves the row its taps.
    const auto& backing = *cell->contentView()->subviews().front();
    EXPECT_EQ(backing.frame(), platform::Rect(0, 0, 320, 44));
    EXPECT_EQ(backing.backgroundColor(), platform::Color::white());
    EXPECT_NE(driver_->findByText("第一条未读"), nullptr) << driver_->lastError();
}

TEST_F(UserMessageTest, ReadAndUnreadRowsOfEverySegmentLookTheSame) {
    stored() = {storedMessage("新品发布会本周五举行", "1", "N"), storedMessage("冬季运输提示", "2", "Y")};
    auto list = open();
    // A row as: text | colour | text frame | icon frame | mark | line | arrow | background.
    const auto look = [](const UserCenterListTableViewCell& cell) {
        const auto& mark = dynamic_cast<const platform::ImageView&>(*cell.iconImgView()->subviews().at(0));
        return cell.contentTextLabel()->text() + " | " + cell.contentTextLabel()->textColor().description() +
               " | " + cell.contentTextLabel()->frame().description() + " | " +
               cell.iconImgView()->frame().description() + " | " + mark.imageName() + " " +
               mark.frame().description() + " | " + cell.lineImgView()->imageName() + " " +
               cell.lineImgView()->frame().description() + " | " + cell.jiantouImgView()->imageName() + " " +
               cell.jiantouImgView()->frame().description() + " | " + cell.backgroundColor()->description();
    };
    // Everything after the text is the same for every row. For example, the read "冬季运输提示" still
    // gets the "list_or.png" mark and the "#333333" text colour.
    const std::string tail =
        " | #333333 | {{60, 12}, {200, 20}} | {{25, 12}, {20, 20}} | list_or.png {{5, 8}, {3, 3}} | "
        "news_line {{20, 43}, {280, 0.5}} | jiantou.png {{280, 15}, {7, 12}} | #f3f3f3";
    struct Case {
        const char* segment;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"已读", {"冬季运输提示" + tail}},
        {"全部", {"新品发布会本周五举行" + tail, "冬季运输提示" + tail}},
        {"未读", {"新品发布会本周五举行" + tail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        ASSERT_TRUE(driver_->tapText(c.segment)) << driver_->lastError();
        environment_.advance(1);
        platform::TableView& table = *list->tableArray()[static_cast<std::size_t>(list->currentIndex())];
        std::vector<std::string> rows;
        for (int row = 0; row < table.numberOfRowsInSection(0); ++row) {
            const auto cell = std::dynamic_pointer_cast<UserCenterListTableViewCell>(
                table.cellForRowAtIndexPath(platform::IndexPath{0, row}));
            ASSERT_NE(cell, nullptr);
            rows.push_back(look(*cell));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(UserMessageTest, AMessageReadStaysUnderUnreadUntilTheListIsRebuilt) {
    stored() = {storedMessage("新版本上线", "1", "N"), storedMessage("旧消息", "2", "Y")};
    // Runs before the screen opens, while the first message is still "N". The same message is
    // later checked as "Y" in the saved file.
    ManagerGlobeUntil::sharedManager().updataNotificationListData();
    auto list = open();
    ASSERT_TRUE(driver_->tapText("新版本上线")) << driver_->lastError();
    environment_.advance(1);
    // Tapping a row pushes the message detail screen, which must now be on top.
    auto detail = std::dynamic_pointer_cast<MessageDetailViewController>(navigation_->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isPush());
    // Same pointer, not a copy, so whatever the detail screen marks lands in the stored list.
    EXPECT_EQ(detail->msgDic(), stored()[0]);  // the stored entry itself

    tapBack(*detail);
    EXPECT_EQ(navigation_->topViewController(), list);
    EXPECT_EQ((*stored()[0])["MSG_ISREAD_KEY"], Value("Y"));
    EXPECT_EQ(markOnDisk(0), "Y");
    // The stored entry and the file now say "Y", yet the unread page, built before the read, still
    // lists the message.
    EXPECT_EQ(texts(*list), std::vector<std::string>{"新版本上线"});

    // A swipe that settles on "已读" rebuilds it.
    EXPECT_TRUE(navigation_->canSwipeBack());
    // A 400-point drag to the left moves the paging view one page forward, to index 1.
    ASSERT_TRUE(driver_->drag(*list->tableScrollview(), {-200, 0}, {-600, 0})) << driver_->lastError();
    environment_.advance(1);
    EXPECT_EQ(list->currentIndex(), 1);
    // Past the first page a swipe from the edge turns the pages instead of going back.
    EXPECT_FALSE(navigation_->canSwipeBack());
    EXPECT_EQ(texts(*list), (std::vector<std::string>{"新版本上线", "旧消息"}));
    // Dragging 400 points to the right returns to index 0. The unread page is rebuilt on the way
    // and is now empty, since both messages are "Y".
    ASSERT_TRUE(driver_->drag(*list->tableScrollview(), {200, 0}, {600, 0})) << driver_->lastError();
    environment_.advance(1);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(texts(*list).empty());
}

TEST_F(UserMessageTest, BackReturnsToTheRootOfTheStack) {
    // An extra screen under the list makes it third on the stack, so a single back tap that leaves
    // one controller must have popped to the root.
    navigation_->pushViewController(platform::ViewController::make<platform::ViewController>(), false);
    auto list = open();
    ASSERT_EQ(navigation_->viewControllers().size(), 3u);
    tapBack(*list);
    EXPECT_EQ(navigation_->viewControllers().size(), 1u);
}

}  // namespace
}  // namespace marlevo
