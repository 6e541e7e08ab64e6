// The search screen: its entry rows, the stored history and its narrowing, the search and its
// replies, the cancel button, and a table that never runs past the room below the bar.

#include "src/UI/App/AppSearchViewController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/UI/App/AppClassificationViewController.h"
#include "src/UI/App/AppDetailViewController.h"
#include "src/UI/App/AppSearchHistoryTableViewCell.h"
#include "src/UI/App/AppSearchResultTableViewCell.h"
#include "tests/UI/App/CatalogueScreenFixture.h"
#include "tests/support/PngPixels.h"

namespace marlevo {
namespace {

class AppSearchViewControllerTest : public testing::CatalogueScreenFixture {
protected:
    // A given history is written under SEARCHHISTORY before the screen is made, so the screen
    // finds it at load. The search screen is pushed over a plain root in state 0, the entry rows.
    void open(const std::vector<std::string>& history = {}) {
        if (!history.empty()) {
            platform::UserDefaults::standard().setStringArray("SEARCHHISTORY", history);
        }
        navigation_ = show(platform::ViewController::make<platform::ViewController>());
        search_ = platform::ViewController::make<AppSearchViewController>();
        search_->setCurrentSearchType(0);
        navigation_->pushViewController(search_, false);
        ASSERT_TRUE(settle());
    }
    platform::TextField& field() { return *search_->navigationBarView()->textField(); }
    platform::Button& cancel() { return *search_->navigationBarView()->rightBtn(); }
    void beginEditing() { ASSERT_TRUE(driver_.tap(field())) << driver_.lastError(); }
    // The field is emptied before typing, so each query replaces the last instead of being
    // appended to it.
    void searchFor(const std::string& text) {
        beginEditing();
        field().setText("");
        ASSERT_TRUE(driver_.type(field(), text)) << driver_.lastError();
        ASSERT_TRUE(driver_.pressReturn());
        ASSERT_TRUE(settle());
    }
    // The texts of the rows shown.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        auto& table = *search_->tableView();
        // Keeps the first text each row describes, or "" when a row has none.
        for (int i = 0; i < table.numberOfRowsInSection(0); ++i) {
            std::vector<std::string> texts;
            table.viewForRow({0, i})->describeInRow(texts);
            out.push_back(texts.empty() ? "" : texts.front());
        }
        return out;
    }
    // Reads through a fresh UserDefaults over the standard object's file, so the history is
    // checked as stored rather than as held by the standard object.
    static std::vector<std::string> stored() {
        platform::UserDefaults written(platform::UserDefaults::standard().file());
        return written.stringArrayForKey("SEARCHHISTORY");
    }
    // Returns the APP_NAME of every KVR3107 request, in sending order.
    std::vector<std::string> namesSent() const {
        std::vector<std::string> out;
        for (const auto& fields : appSent("KVR3107")) {
            out.push_back(fields.at("APP_NAME"));
        }
        return out;
    }
    double tableHeight() const { return search_->tableView()->frame().height(); }

    std::shared_ptr<platform::SwipeBackNavigationController> navigation_;
    std::shared_ptr<AppSearchViewController> search_;
};

TEST_F(AppSearchViewControllerTest, TheEntryRowsOpenTheChooserOnItsTab) {
    appReply("KVR3109", R"({"STATE": 0, "DATAS": [{"NAME": "钢铁", "COUNT": 3}]})");
    open();
    EXPECT_TRUE(navigation_->isNavigationBarHidden());
    // The bar is 64 points tall. The table starts below it, and its height of 80 fits the two
    // entry rows of 40.
    EXPECT_EQ(search_->navigationBarView()->frame(), platform::Rect(0, 0, 320, 64));
    EXPECT_EQ(field().frame(), platform::Rect(49, 28, 251, 28));
    EXPECT_EQ(field().placeholder(), "搜索应用");
    EXPECT_TRUE(cancel().isHidden());
    EXPECT_EQ(rows(), (std::vector<std::string>{"按地区搜索", "按行业搜索"}));
    EXPECT_EQ(search_->tableView()->frame(), platform::Rect(0, 64, 320, 80));
    // Row 1 (按行业搜索) opens the chooser at index 3, type 1, with button 1 selected. The bar shows
    // again and one KVR3109 request goes out.
    search_->tableView()->tapRow({0, 1});
    ASSERT_TRUE(settle());
    auto lists = top<AppClassificationViewController>(*navigation_);
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->currentIndex(), 3);
    EXPECT_EQ(lists->appOrsearchOfType(), 1);
    EXPECT_EQ(lists->areaOrTradeBtnIndex(), 1);
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    EXPECT_EQ(appSent("KVR3109").size(), 1u);
    EXPECT_TRUE(lists->classificationView()->buttonArray()[1]->isSelected());
}

TEST_F(AppSearchViewControllerTest, SearchesAreStoredNewestFirstOnceEachExactlyAsTyped) {
    appReply("KVR3107", apps("s", 0, 2));
    open();
    for (const char* query : {"钢", "铁", " a", "A", "钢"}) {
        searchFor(query);
    }
    // Newest first, and a repeated query moves to the front instead of being added again: 钢, 铁, "
    // a", A, 钢 gives 钢, A, " a", 铁. " a" and "A" both stay, because the text is neither trimmed
    // nor case-folded. Every search is still sent, the repeat included.
    EXPECT_EQ(stored(), (std::vector<std::string>{"钢", "A", " a", "铁"}));
    EXPECT_EQ(namesSent(), (std::vector<std::string>{"钢", "铁", " a", "A", "钢"}));
    // The search asks for COUNT 5, not the result list's 20, and sends empty KEYID, KEY and
    // TRADE_NAME.
    EXPECT_EQ(appSent("KVR3107").back(), (std::map<std::string, std::string>{{"ADAPTER", "KVR3107"},
                                                                             {"TOKEN", ""},
                                                                             {"APP_NAME", "钢"},
                                                                             {"KEYID", ""},
                                                                             {"KEY", ""},
                                                                             {"TRADE_NAME", ""},
                                                                             {"START_POS", "0"},
                                                                             {"COUNT", "5"}}));
    // The types seen here are 2 for results shown, 1 for the history while editing and 0 for the
    // entry rows.
    EXPECT_EQ(search_->currentSearchType(), 2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"s0", "s1"}));
    EXPECT_FALSE(field().isEditing());

    // A history row is searched where it stands.
    beginEditing();
    EXPECT_EQ(rows(), (std::vector<std::string>{"钢", "A", " a", "铁"}));
    // Tapping 铁 at index 3 searches it and fills the field, but the history keeps its order: the
    // tapped row is not moved to the front.
    search_->tableView()->tapRow({0, 3});
    ASSERT_TRUE(settle());
    EXPECT_EQ(namesSent().back(), "铁");
    EXPECT_EQ(field().text(), "铁");
    EXPECT_EQ(search_->currentSearchType(), 2);
    EXPECT_EQ(stored(), (std::vector<std::string>{"钢", "A", " a", "铁"}));

    // An empty search does nothing.
    beginEditing();
    field().setText("");
    const std::size_t before = namesSent().size();
    // Calling the search action directly with an empty field sends nothing and leaves the screen
    // in the history state, type 1.
    search_->searchButtonWasBeat();
    ASSERT_TRUE(settle());
    EXPECT_EQ(namesSent().size(), before);
    EXPECT_EQ(search_->currentSearchType(), 1);
}

TEST_F(AppSearchViewControllerTest, TypingNarrowsTheWholeHistoryByTheFieldsText) {
    open({"钢铁网", "钢材", "物流", "钢铁"});
    beginEditing();
    EXPECT_EQ(search_->currentSearchType(), 1);
    ASSERT_TRUE(driver_.type(field(), "钢"));
    // Rows are kept when they start with the whole field text, in stored order. "钢" keeps 钢铁网, 钢材
    // and 钢铁, and "钢铁" keeps 钢铁网 and 钢铁.
    EXPECT_EQ(rows(), (std::vector<std::string>{"钢铁网", "钢材", "钢铁"}));
    ASSERT_TRUE(driver_.type(field(), "铁"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"钢铁网", "钢铁"}));
    // Deleting widens again to what the field holds.
    ASSERT_TRUE(field().deleteBackward());
    EXPECT_EQ(rows(), (std::vector<std::string>{"钢铁网", "钢材", "钢铁"}));
    // A text nothing starts with shows no rows, and says so.
    ASSERT_TRUE(driver_.type(field(), "x"));
    EXPECT_TRUE(rows().empty());
    EXPECT_NE(driver_.findByText("没有历史记录"), nullptr);
    // Two deletes take "钢x" back to an empty field, and an empty field shows all four rows.
    ASSERT_TRUE(field().deleteBackward());
    ASSERT_TRUE(field().deleteBackward());
    EXPECT_EQ(rows().size(), 4u);
    // Typing sends nothing.
    EXPECT_TRUE(appSent("KVR3107").empty());
}

TEST_F(AppSearchViewControllerTest, EveryHistoryRowShowsItsQueryInTheRowsLook) {
    open({"钢铁网", "钢材", "物流"});
    beginEditing();
    // A row as: text | colour | font | alignment | text frame | delete button frame and picture |
    // line | background.
    const auto look = [](const AppSearchHistoryTableViewCell& row) {
        const platform::Label& text = *row.contentLabel();
        // The alignment is read through its integer value, 0 to 2, as an index into this table.
        const char* alignments[] = {"left", "centre", "right"};
        std::string picture;
        // The picture is taken from whichever image subview of the delete button has a name.
        for (const auto& view : row.delButton()->subviews()) {
            if (const auto* image = dynamic_cast<const platform::ImageView*>(view.get());
                image && !image->imageName().empty()) {
                picture = image->imageName() + " " + image->frame().description();
            }
        }
        return text.text() + " | " + text.textColor().description() + " | " + text.font().description() +
               " | " + alignments[static_cast<int>(text.textAlignment())] + " | " +
               text.frame().description() + " | " + row.delButton()->frame().description() + " " + picture +
               " | " + row.cellLineImageView()->imageName() + " " +
               row.cellLineImageView()->frame().description() + " | " + row.backgroundColor()->description();
    };
    // Every row shares this tail, so only the text at the front differs from row to row.
    const std::string tail =
        " | #141414 | system 15 | left | {{15, 4}, {180, 30}} | {{276, 3}, {34, 34}} del {{0, 10}, "
        "{12, 12}} | news_line {{0, 39}, {320, 1}} | #f3f3f3";
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"", {"钢铁网" + tail, "钢材" + tail, "物流" + tail}},
        {"钢", {"钢铁网" + tail, "钢材" + tail}},
        {"物", {"物流" + tail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The "" case types nothing and so checks the whole history.
        if (*c.typed != 0) {
            field().setText("");
            ASSERT_TRUE(driver_.type(field(), c.typed)) << driver_.lastError();
        }
        auto& table = *search_->tableView();
        std::vector<std::string> shown;
        for (int i = 0; i < table.numberOfRowsInSection(0); ++i) {
            auto* row = dynamic_cast<AppSearchHistoryTableViewCell*>(table.viewForRow({0, i}).get());
            ASSERT_NE(row, nullptr);
            shown.push_back(look(*row));
        }
        EXPECT_EQ(shown, c.rows);
    }
}

TEST_F(AppSearchViewControllerTest, DeletingAndClearingTheHistory) {
    open({"钢铁网", "钢材", "物流"});
    beginEditing();
    ASSERT_TRUE(driver_.type(field(), "钢"));
    // Among the narrowed rows 钢铁网 and 钢材, row 1 is 钢材, and deleting it removes it from storage.
    auto* del = dynamic_cast<AppSearchHistoryTableViewCell*>(search_->tableView()->viewForRow({0, 1}).get());
    ASSERT_NE(del, nullptr);
    ASSERT_TRUE(driver_.tap(*del->delButton())) << driver_.lastError();
    EXPECT_EQ(stored(), (std::vector<std::string>{"钢铁网", "物流"}));
    // The whole remaining history shows, and the keyboard stays up.
    EXPECT_EQ(rows(), (std::vector<std::string>{"钢铁网", "物流"}));
    EXPECT_TRUE(field().isEditing());
    // Two rows of 40 plus 40 more; after clearing only those 40 remain while 没有历史记录 shows.
    EXPECT_EQ(tableHeight(), 2 * 40 + 40);
    ASSERT_TRUE(driver_.tapText("清除历史记录")) << driver_.lastError();
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_NE(driver_.findByText("没有历史记录"), nullptr);
    EXPECT_EQ(tableHeight(), 40);
}

TEST_F(AppSearchViewControllerTest, TheCancelButtonShowsAfterTheNarrowingAndEachCancelReturnsWhereItShould) {
    appReply("KVR3107", apps("s", 0, 1));
    open({"旧"});
    beginEditing();
    EXPECT_TRUE(cancel().isHidden());
    // The cancel button is still hidden 0.5 s after editing starts and shows by 0.7 s.
    driver_.advance(0.5);
    EXPECT_TRUE(cancel().isHidden());
    driver_.advance(0.2);
    EXPECT_FALSE(cancel().isHidden());
    // The field narrows from 251 to 212 points wide to leave room for the cancel button at x 269.
    EXPECT_EQ(field().frame(), platform::Rect(49, 28, 212, 28));
    EXPECT_EQ(cancel().frame(), platform::Rect(269, 20, 49, 44));

    // Nothing searched yet: back to the entry rows, the text kept.
    ASSERT_TRUE(driver_.type(field(), "钢"));
    // With nothing searched yet, cancel goes back to state 0 and the field widens again over 0.5
    // s.
    ASSERT_TRUE(driver_.tap(cancel()));
    driver_.advance(0.5);
    EXPECT_TRUE(cancel().isHidden());
    EXPECT_EQ(field().frame(), platform::Rect(49, 28, 251, 28));
    EXPECT_EQ(search_->currentSearchType(), 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"按地区搜索", "按行业搜索"}));
    EXPECT_EQ(field().text(), "钢");

    // After a search, while editing: the last search again, whatever the field holds.
    searchFor("钢");
    beginEditing();
    // One second lets the cancel button show again before it is tapped.
    driver_.advance(1);
    ASSERT_TRUE(driver_.type(field(), "铁"));
    // The field holds "钢铁", yet cancel resends the last search, "钢", so two "钢" requests go out.
    ASSERT_TRUE(driver_.tap(cancel()));
    ASSERT_TRUE(settle());
    EXPECT_EQ(namesSent(), (std::vector<std::string>{"钢", "钢"}));
    EXPECT_EQ(search_->currentSearchType(), 2);
    EXPECT_EQ(rows(), std::vector<std::string>{"s0"});
    EXPECT_FALSE(field().isEditing());

    // Not editing: the field empties and the entry rows come back.
    driver_.advance(1);
    ASSERT_TRUE(driver_.tap(cancel()));
    driver_.advance(0.5);
    EXPECT_EQ(field().text(), "");
    EXPECT_EQ(search_->oldSearchType(), 0);
    EXPECT_EQ(search_->currentSearchType(), 0);
    EXPECT_TRUE(cancel().isHidden());
}

TEST_F(AppSearchViewControllerTest, ASearchReplyFillsOnlyTheResultsAndOnlyTheLastSearchCounts) {
    open({"钢", "铁"});
    // holdReplies keeps both requests unanswered until releaseReplies. The queued replies answer
    // them in order: "old" for the first, "new" for the second.
    server_.holdReplies();
    appQueue("KVR3107", apps("old", 0, 2));
    appQueue("KVR3107", apps("new", 0, 1));
    std::size_t arrived = server_.requestCount();
    beginEditing();
    ASSERT_TRUE(driver_.type(field(), "铁"));
    ASSERT_TRUE(driver_.pressReturn());
    // Each wait expects one more request than before, which shows the tap or call really sent one.
    ASSERT_TRUE(server_.waitForRequests(loop(), ++arrived));
    // The user is typing again when the replies come.
    beginEditing();
    search_->requestSearchApp();
    ASSERT_TRUE(server_.waitForRequests(loop(), ++arrived));
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    // Editing keeps the history on screen (type 1). The results hold only the second reply's
    // single record "new0", not the first reply's two.
    EXPECT_EQ(rows(), (std::vector<std::string>{"铁", "钢"}));
    EXPECT_EQ(search_->currentSearchType(), 1);
    ASSERT_EQ(search_->dataSourceOfSearchResultArr().size(), 1u);
    EXPECT_EQ(search_->dataSourceOfSearchResultArr()[0]->iDProperty(), "new0");
    EXPECT_TRUE(indicatorDown());
}

TEST_F(AppSearchViewControllerTest, ResultsNothingFoundTheTablesRoomAndTheRowsButtons) {
    // A reply with no STATE and an empty DATAS shows 没有找到相关内容, no rows and a table 40 tall.
    appQueue("KVR3107", R"({"DATAS": []})");
    open();
    searchFor("无");
    EXPECT_TRUE(rows().empty());
    EXPECT_NE(driver_.findByText("没有找到相关内容"), nullptr);
    EXPECT_EQ(tableHeight(), 40);

    // Five long results: the table ends at the bottom of the screen and scrolls.
    std::string many = R"({"STATE": 0, "DATAS": [)";
    for (int i = 0; i < 5; ++i) {
        // A comma goes before every record but the first, and each DESC is 100 characters, so the
        // rows are tall.
        many += std::string(i ? "," : "") + R"({"ID": "L)" + std::to_string(i) + R"(", "APP_NAME": "L)" +
                std::to_string(i) + R"(", "DESC": ")" + std::string(100, 'x') + R"("})";
    }
    appReply("KVR3107", many + "]}");
    searchFor("长");
    // The table is capped at the view's height less the 64-point bar, while its content is taller
    // and must scroll.
    const double room = search_->view()->bounds().height() - 64;
    EXPECT_EQ(tableHeight(), room);
    EXPECT_GT(search_->tableView()->contentSize().height, room);
    search_->tableView()->scrollToRowAtIndexPath({0, 4}, platform::TableViewScrollPosition::Bottom, false);
    EXPECT_TRUE(driver_.isOnScreen(*search_->tableView()->viewForRow({0, 4}))) << driver_.lastError();

    // A result's "下载" does nothing; the row opens the app, and coming back searches again.
    auto* cell = dynamic_cast<AppSearchResultTableViewCell*>(search_->tableView()->viewForRow({0, 4}).get());
    ASSERT_NE(cell, nullptr);
    // The download button leaves the search screen on top.
    ASSERT_TRUE(driver_.tap(*cell->downButtonInCell()));
    EXPECT_EQ(navigation_->topViewController(), search_);
    search_->tableView()->tapRow({0, 4});
    driver_.runUntilIdle();
    auto detail = top<AppDetailViewController>(*navigation_);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appListData()->iDProperty(), "L4");
    navigation_->popViewController(false);
    ASSERT_TRUE(settle());
    // Coming back from the detail sends "长" a second time.
    EXPECT_EQ(namesSent(), (std::vector<std::string>{"无", "长", "长"}));
}

// The bar as a person sees it: the status band in the blue of every screen's bar, and the typed
// text 8 points inside the field with the caret just after its last character.
TEST_F(AppSearchViewControllerTest, TheStatusBandIsBlueAndTheFieldKeepsItsTextIn) {
    const testsupport::Rgba kBarBlue{0x31, 0x6c, 0xbc, 255};
    const testsupport::Rgba kCaretBlue{0, 122, 255, 255};
    const testsupport::Rgba kInk{0, 0, 0, 255};
    open();
    beginEditing();
    ASSERT_TRUE(settle());
    environment_.advance(0.7);  // the field narrows when the cancel button shows
    for (const char* typed : {"智慧", "abc", "steel"}) {
        SCOPED_TRACE(typed);
        field().setText("");
        ASSERT_TRUE(driver_.type(field(), typed)) << driver_.lastError();
        // Layout runs before rendering so the typed text is drawn where it now belongs.
        window_->layoutIfNeeded();
        const auto file = environment_.home() / "search.png";
        ASSERT_TRUE(platform::Renderer::renderToPng(*window_, file));
        const testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        // Points at y 2 and 18, taken at the left, middle and right, lie in the band above the
        // cancel button's y of 20.
        for (const double x : {1.0, 160.0, 318.0}) {
            EXPECT_TRUE(testsupport::near(pixels.atPoint(x, 2), kBarBlue, 4)) << x;
            EXPECT_TRUE(testsupport::near(pixels.atPoint(x, 18), kBarBlue, 4)) << x;
        }
        const platform::Rect box = field().frameInWindow();
        // The band is the field inset 4 points at top and bottom, leaving out its last 30 points.
        const platform::Rect line(box.x(), box.y() + 4, box.width() - 30, box.height() - 8);
        const auto ink = pixels.columnsWith(line, kInk, 150);
        const auto caret = pixels.columnsWith(line, kCaretBlue, 30);
        // A negative first column means no column matched the colour.
        ASSERT_GE(ink.first, 0);
        ASSERT_GE(caret.first, 0);
        // Pixel columns are at scale 2, so the ink must start at or after (field x + 8) × 2; a
        // field at x 49 gives column 114.
        EXPECT_GE(ink.first, static_cast<int>(std::lround((box.x() + 8) * 2)));
        // The caret must begin after the last ink column and no more than 6 pixels past it.
        EXPECT_GT(caret.first, ink.second);
        EXPECT_LE(caret.first - ink.second, 6);
    }
}

}  // namespace
}  // namespace marlevo
