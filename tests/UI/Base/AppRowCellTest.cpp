// The application rows: what each kind shows, where, and how high, from the record at every
// layout pass; and what their buttons report.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/UI/App/AppNewestTableViewCell.h"
#include "src/UI/App/AppRankingTableViewCell.h"
#include "src/UI/App/AppSearchResultTableViewCell.h"
#include "src/UI/Base/AppStarsView.h"
#include "src/UI/Base/AppTableViewCell.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

// 25 wide characters: one line in a box 300 wide, two in the 288-point label (12-point lines are
// 14 high, a wide character 12 wide).
const std::string kTwoLineDescription = "应用介绍：钢材现货交易与物流跟踪一站办理方便快捷呀";

// Parses the JSON text and builds a record; the parse result is dereferenced unchecked, so each
// literal must be valid JSON.
std::shared_ptr<AppListDATAS> appRecord(const std::string& json) {
    return AppListDATAS::modelObjectWithDictionary(*platform::Json::parse(json));
}

// Lists the image name of each star in order, so a score can be checked as a list of star names.
std::vector<std::string> rowStarNames(const AppStarsView& stars) {
    std::vector<std::string> names;
    for (const auto& star : stars.starsViewArr()) {
        names.push_back(star->imageName());
    }
    return names;
}

// Sets a 320-wide frame of the given height, then marks and runs layout at once so frames can be
// read straight after.
template <typename Cell>
void layOutRow(Cell& cell, double height) {
    cell.setFrame(platform::Rect(0, 0, 320, height));
    cell.setNeedsLayout();
    cell.layoutIfNeeded();
}

// For each row kind and record, checks the height the kind's static function reports and the card,
// description and trade-button frames that a layout at that height gives. Worked for the full
// kind: bare is 85 high; a trade adds 18 (103) and shows its button 18 high at y 67; a two-line
// description adds 28 to both row and card and moves the button down to y 104. The search kind
// never has a trade button, so a trade neither shows nor adds height there.
TEST(AppRowCellTest, RowHeightsCardsAndTradeButtonsFollowTheRecord) {
    testsupport::TestEnvironment environment;
    // 25 characters of three UTF-8 bytes each; if the text changed length, the two-line premise
    // behind the cases would no longer hold.
    ASSERT_EQ(kTwoLineDescription.size(), 25u * 3);
    // A record with the two-line description and two trades; the button is expected to show the
    // first trade.
    const std::string descTrade = R"({"DESC": ")" + kTwoLineDescription + R"(", "TRADES": ["钢铁", "物流"]})";
    struct Case {
        const char* name;
        AppRowCell::Kind kind;
        std::string record;
        double rowHeight;
        platform::Rect card;
        bool separatorShown;
        bool tradeShown;
        platform::Rect trade;
    };
    // A hidden trade button still keeps its x, y and width, with height 0; the newest kind's bare
    // card is one point taller than the full kind's.
    const Case cases[] = {
        {"full, bare", AppRowCell::Kind::Full, "{}", 85, {8, 5, 304, 67}, false, false, {254, 67, 50, 0}},
        {"full, trade",
         AppRowCell::Kind::Full,
         R"({"TRADES": ["钢铁"]})",
         103,
         {8, 5, 304, 85},
         false,
         true,
         {254, 67, 50, 18}},
        {"full, two lines and a trade",
         AppRowCell::Kind::Full,
         descTrade,
         28 + 103,
         {8, 5, 304, 28 + 94},
         true,
         true,
         {254, 104, 50, 18}},
        {"newest, bare", AppRowCell::Kind::Newest, "{}", 85, {8, 5, 304, 68}, false, false, {254, 67, 50, 0}},
        {"newest, two lines and a trade",
         AppRowCell::Kind::Newest,
         descTrade,
         28 + 103,
         {8, 5, 304, 28 + 94},
         true,
         true,
         {254, 104, 50, 18}},
        {"search, bare",
         AppRowCell::Kind::SearchResult,
         R"({"TRADES": ["钢铁"]})",
         85,
         {8, 5, 304, 67},
         false,
         false,
         {}},
        {"search, two lines",
         AppRowCell::Kind::SearchResult,
         descTrade,
         28 + 85,
         {8, 5, 304, 28 + 76},
         true,
         false,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = appRecord(c.record);
        std::shared_ptr<AppRowCell> cell;
        double height = 0;
        // Each kind is built with its own reuse identifier, record setter and static height
        // function; the default branch covers SearchResult.
        switch (c.kind) {
            case AppRowCell::Kind::Full: {
                auto full = platform::View::make<AppTableViewCell>("APPTableViewCell");
                full->setAppListDatas(record);
                height = AppTableViewCell::cellHeightOfRecommand(record.get());
                cell = full;
                break;
            }
            case AppRowCell::Kind::Newest: {
                auto newest = platform::View::make<AppNewestTableViewCell>("APPNewestTableViewCell");
                newest->setApplistDats(record);
                height = AppNewestTableViewCell::cellHeightOfAppNewest(record.get());
                cell = newest;
                break;
            }
            default: {
                auto found =
                    platform::View::make<AppSearchResultTableViewCell>("AppSearchResultCellIdentifier");
                found->setSearchListDats(record);
                height = AppSearchResultTableViewCell::cellHeightOfsearchResult(record.get());
                cell = found;
                break;
            }
        }
        // The height comes from the record alone, before any layout, and the row is then laid out
        // at exactly that height.
        EXPECT_EQ(height, c.rowHeight);
        layOutRow(*cell, height);
        EXPECT_EQ(cell->subView()->frame(), c.card);
        EXPECT_EQ(!cell->segImageViewInCell()->isHidden(), c.separatorShown);
        // The description label is 288 wide in every kind and case, whether or not it has text.
        EXPECT_EQ(cell->contentLabelInCell()->frame().width(), 288);
        if (c.separatorShown) {
            // Two 14-high lines of 12-point text give the 28-high label, which starts at y 72,
            // where a bare card ends (5 + 67).
            EXPECT_EQ(cell->contentLabelInCell()->frame(), platform::Rect(8, 72, 288, 28));
            EXPECT_EQ(cell->contentLabelInCell()->text(), kTwoLineDescription);
        }
        const auto& trade = cell->allKingButtonInCell();
        // Search rows have no trade button at all rather than a hidden one, so nothing more is
        // checked for them.
        if (c.kind == AppRowCell::Kind::SearchResult) {
            EXPECT_EQ(trade, nullptr);
            continue;
        }
        ASSERT_NE(trade, nullptr);
        EXPECT_EQ(!trade->isHidden(), c.tradeShown);
        EXPECT_EQ(trade->frame(), c.trade);
        if (c.tradeShown) {
            EXPECT_EQ(trade->currentTitle(), "钢铁");
        }
    }
}

// Each label of a row as "name: text | colour | font | alignment", the buttons as "name: title |
// colour | font", hidden ones left out.
std::vector<std::string> rowLooks(const AppRowCell& row) {
    std::vector<std::string> out;
    // The label's alignment value indexes this array, read as 0 left, 1 centre, 2 right.
    const char* alignments[] = {"left", "centre", "right"};
    // Each kind lacks some of these, and a missing one is null; null and hidden views are both
    // skipped, so the lists differ by kind.
    const std::pair<const char*, std::shared_ptr<platform::Label>> labels[] = {
        {"name", row.titleLabelInCell()},   {"comments", row.ratingCountLabelInCell()},
        {"update", row.upDateViewInCell()}, {"downloads", row.downedCountLabelInCell()},
        {"size", row.sizeAppLabelInCell()}, {"description", row.contentLabelInCell()},
    };
    for (const auto& [name, label] : labels) {
        if (label && !label->isHidden()) {
            out.push_back(std::string(name) + ": " + label->text() + " | " +
                          label->textColor().description() + " | " + label->font().description() + " | " +
                          alignments[static_cast<int>(label->textAlignment())]);
        }
    }
    const std::pair<const char*, std::shared_ptr<platform::Button>> buttons[] = {
        {"download", row.downButtonInCell()}, {"trade", row.allKingButtonInCell()}};
    for (const auto& [name, button] : buttons) {
        if (button && !button->isHidden()) {
            // A button without a title prints an empty title.
            out.push_back(std::string(name) + ": " + button->currentTitle().value_or("") + " | " +
                          button->currentTitleColor().description() + " | " +
                          button->titleLabel().font().description());
        }
    }
    return out;
}

// Gives the same record to all four kinds and checks what each shows, in which colour, font and
// alignment: the full row has the comment count but no update date, and the newest row the
// reverse, with an 更新: prefix in #71b071. The ranking row shows only name, downloads and the
// download button, and the search row shows everything the full row does except the trade.
TEST(AppRowCellTest, EachKindOfRowShowsItsFieldsInTheirColoursAndFonts) {
    testsupport::TestEnvironment environment;
    // A lambda, so each row gets its own freshly parsed record rather than sharing one object.
    const auto record = [] {
        return appRecord(
            R"({"APP_NAME": "钢易通", "SCORE": "7", "COMMENT_COUNT": "12", "DOWNLOAD_COUNT": "3400",
            "SIZE": "12.5M", "DESC": "介绍", "TRADES": ["钢铁"], "TIME": "2026-12-01"})");
    };
    auto full = platform::View::make<AppTableViewCell>("APPTableViewCell");
    full->setAppListDatas(record());
    auto newest = platform::View::make<AppNewestTableViewCell>("APPNewestTableViewCell");
    newest->setApplistDats(record());
    auto ranking = platform::View::make<AppRankingTableViewCell>("APPRankingTableViewCell");
    ranking->setDatas(record());
    auto result = platform::View::make<AppSearchResultTableViewCell>("AppSearchResultCellIdentifier");
    result->setSearchListDats(record());
    struct Case {
        const char* name;
        // A reference to the base row; the rows are kept alive by the shared pointers above for
        // the whole loop.
        AppRowCell& row;
        double height;
        std::vector<std::string> looks;
    };
    const std::vector<Case> cases = {
        {"full row",
         *full,
         120,
         {"name: 钢易通 | #141414 | system 15 | left", "comments: 12人评论 | #959494 | system 10 | centre",
          "downloads: 3400人下载 | #959494 | system 10 | left", "size: 12.5M | #959494 | system 10 | left",
          "description: 介绍 | #666666 | system 12 | left", "download: 下载 | #ffffff | system 13",
          "trade: 钢铁 | #666666 | system 10"}},
        {"newest row",
         *newest,
         120,
         {"name: 钢易通 | #141414 | system 15 | left", "update: 更新:2026-12-01 | #71b071 | system 10 | left",
          "downloads: 3400人下载 | #959494 | system 10 | left", "size: 12.5M | #959494 | system 10 | left",
          "description: 介绍 | #666666 | system 12 | left", "download: 下载 | #ffffff | system 13",
          "trade: 钢铁 | #666666 | system 10"}},
        {"ranking row",
         *ranking,
         69,
         {"name: 钢易通 | #141414 | system 15 | left", "downloads: 3400人下载 | #959494 | system 10 | left",
          "download: 下载 | #ffffff | system 13"}},
        {"search result row",
         *result,
         120,
         {"name: 钢易通 | #141414 | system 15 | left", "comments: 12人评论 | #959494 | system 10 | centre",
          "downloads: 3400人下载 | #959494 | system 10 | left", "size: 12.5M | #959494 | system 10 | left",
          "description: 介绍 | #666666 | system 12 | left", "download: 下载 | #ffffff | system 13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ranking row is laid out at 69 high, the others at 120.
        layOutRow(c.row, c.height);
        EXPECT_EQ(rowLooks(c.row), c.looks);
        EXPECT_EQ(c.row.backgroundColor(), platform::Color::fromHexString("F3F3F3"));
    }
}

TEST(AppRowCellTest, TextsStarsAndPlaceholdersAndAReusedRowKeepsNothingOfTheLastRecord) {
    testsupport::TestEnvironment environment;
    auto full = platform::View::make<AppTableViewCell>("APPTableViewCell");
    full->setAppListDatas(appRecord(R"({"APP_NAME": "钢易通", "SCORE": "7", "COMMENT_COUNT": 12,
        "DOWNLOAD_COUNT": "3400", "SIZE": "12.5M", "DESC": "介绍", "TRADES": ["钢铁"], "LOGO": "file:///etc/passwd"})"));
    layOutRow(*full, 120);
    EXPECT_EQ(full->titleLabelInCell()->text(), "钢易通");
    // COMMENT_COUNT is a JSON number here, not a string, and it still reads as 12人评论.
    EXPECT_EQ(full->ratingCountLabelInCell()->text(), "12人评论");
    EXPECT_EQ(full->downedCountLabelInCell()->text(), "3400人下载");
    EXPECT_EQ(full->sizeAppLabelInCell()->text(), "12.5M");
    // Score 7 gives three full stars for 6 points, a half star for the odd point, and one empty
    // star.
    EXPECT_EQ(rowStarNames(*full->ratingImageViewInCell()),
              (std::vector<std::string>{"star", "star", "star", "star_1", "star_2"}));
    // Only web addresses are fetched: the logo keeps its placeholder.
    EXPECT_EQ(full->imageViewInCell()->imageName(), "ico_default@2x");
    EXPECT_EQ(full->downButtonInCell()->currentTitle(), "下载");
    EXPECT_EQ(full->downButtonInCell()->frame(), platform::Rect(240, 13, 56, 26));

    // The same row for a record without description, trades or score: nothing of the first shows.
    full->setAppListDatas(appRecord(R"({"APP_NAME": "空", "SCORE": "12"})"));
    layOutRow(*full, 85);
    EXPECT_EQ(full->contentLabelInCell()->text(), "");
    EXPECT_TRUE(full->allKingButtonInCell()->isHidden());
    EXPECT_TRUE(full->segImageViewInCell()->isHidden());
    // Without COMMENT_COUNT only the suffix is left; without SIZE the label is empty.
    EXPECT_EQ(full->ratingCountLabelInCell()->text(), "人评论");
    EXPECT_EQ(full->sizeAppLabelInCell()->text(), "");
    // SCORE 12 is outside 0 to 10, and the reused row shows five empty stars, not the first
    // record's 7 points.
    EXPECT_EQ(rowStarNames(*full->ratingImageViewInCell()), std::vector<std::string>(5, "star_2"));

    auto newest = platform::View::make<AppNewestTableViewCell>("APPNewestTableViewCell");
    newest->setApplistDats(appRecord(R"({"TIME": "2026-12-01", "DOWNLOAD_COUNT": "5"})"));
    layOutRow(*newest, 85);
    EXPECT_EQ(newest->upDateViewInCell()->text(), "更新:2026-12-01");
    EXPECT_EQ(newest->upDateViewInCell()->frame(), platform::Rect(61, 33, 100, 11));
    // With a short count the size label sits at its fixed place, x 117 and 56 wide.
    EXPECT_EQ(newest->sizeAppLabelInCell()->frame(), platform::Rect(117, 45, 56, 11));
    // A count too long for its label pushes the size to the right of its text; a short one after
    // it puts the size back.
    newest->setApplistDats(appRecord(R"({"DOWNLOAD_COUNT": "15220", "SIZE": "30.2M"})"));
    layOutRow(*newest, 85);
    const platform::Label& count = *newest->downedCountLabelInCell();
    // The count's natural end is its x plus the one-line width it needs when it is offered 1000
    // points.
    const double countEnd = count.frame().x() + count.sizeThatFits(platform::Size{1000, 11}).width;
    EXPECT_GT(countEnd, 117);
    // There is at least one point of gap between the count's text and the size.
    EXPECT_GE(newest->sizeAppLabelInCell()->frame().x(), countEnd + 1);
    // and the count shows whole, not cut short with "…".
    ASSERT_EQ(count.textLayout().lines.size(), 1u);
    EXPECT_EQ(count.textLayout().lines[0].text, "15220人下载");
    newest->setApplistDats(appRecord(R"({"DOWNLOAD_COUNT": "5"})"));
    layOutRow(*newest, 85);
    // A short count after a long one restores the fixed size frame, so the shift is worked out
    // afresh at each layout.
    EXPECT_EQ(newest->sizeAppLabelInCell()->frame(), platform::Rect(117, 45, 56, 11));
    // The newest row has no star view, and without a LOGO it shows its own placeholder, applogo,
    // not the full row's ico_default@2x.
    EXPECT_EQ(newest->ratingImageViewInCell(), nullptr);
    EXPECT_EQ(newest->imageViewInCell()->imageName(), "applogo");

    auto ranking = platform::View::make<AppRankingTableViewCell>("APPRankingTableViewCell");
    ranking->setDatas(appRecord(R"({"APP_NAME": "榜首", "DOWNLOAD_COUNT": "99", "DESC": "不显示"})"));
    layOutRow(*ranking, 69);
    // The ranking row is shorter: a 60-high card in a 69-high row, a title 24 high at y 8, and the
    // download button at y 16 instead of 13.
    EXPECT_EQ(ranking->subView()->frame(), platform::Rect(8, 5, 304, 60));
    EXPECT_EQ(ranking->titleLabelInCell()->frame(), platform::Rect(61, 8, 170, 24));
    EXPECT_EQ(ranking->downedCountLabelInCell()->text(), "99人下载");
    EXPECT_EQ(ranking->downButtonInCell()->frame(), platform::Rect(240, 16, 56, 26));
    // Ranking rows have neither a description label nor a trade button, so the DESC given is never
    // shown.
    EXPECT_EQ(ranking->contentLabelInCell(), nullptr);
    EXPECT_EQ(ranking->allKingButtonInCell(), nullptr);
}

// Implements both delegate interfaces and records each call; both download callbacks append to the
// same list, so its order shows which rows reported.
class RowButtonsHeard : public AppTableViewCellDelegate, public AppSearchResultTableViewCellDelegate {
public:
    void beatTradeWithRecommandOrHomeList(const std::string& trade) override { trades.push_back(trade); }
    void beatDownloadWithRecommandOrHomeList(long long index) override { downloads.push_back(index); }
    void beatDownloadWithSearchResultList(long long index) override { downloads.push_back(index); }

    std::vector<std::string> trades;
    std::vector<long long> downloads;
};

TEST(AppRowCellTest, ButtonsReportTheRowIndexAndTheTradeShownAndNothingWithoutADelegate) {
    testsupport::TestEnvironment environment;
    auto heard = std::make_shared<RowButtonsHeard>();
    auto full = platform::View::make<AppTableViewCell>("APPTableViewCell");
    // The row holds its delegate through a weak_ptr, so heard must stay owned by the test for the
    // taps to reach it.
    full->setTradeDelegate(std::weak_ptr<AppTableViewCellDelegate>(heard));
    full->setCellIndex(4);
    full->setAppListDatas(appRecord(R"({"TRADES": ["物流", "钢铁"]})"));
    layOutRow(*full, 103);
    full->downButtonInCell()->sendActions(platform::ControlEventTouchUpInside);
    full->allKingButtonInCell()->sendActions(platform::ControlEventTouchUpInside);
    EXPECT_EQ(heard->downloads, std::vector<long long>{4});
    // The trade button reports the first trade, 物流, and the download button reports the index set
    // with setCellIndex.
    EXPECT_EQ(heard->trades, std::vector<std::string>{"物流"});

    auto found = platform::View::make<AppSearchResultTableViewCell>("AppSearchResultCellIdentifier");
    found->setCellIndex(2);
    // There is no delegate yet and no record set: the download button exists, and the tap is
    // dropped, leaving the list at {4}.
    found->downButtonInCell()->sendActions(platform::ControlEventTouchUpInside);
    EXPECT_EQ(heard->downloads, std::vector<long long>{4});
    found->setSearchResultDelegate(std::weak_ptr<AppSearchResultTableViewCellDelegate>(heard));
    found->downButtonInCell()->sendActions(platform::ControlEventTouchUpInside);
    // Once a delegate is set, the same cell reports its index 2.
    EXPECT_EQ(heard->downloads, (std::vector<long long>{4, 2}));
}

}  // namespace
}  // namespace marlevo
