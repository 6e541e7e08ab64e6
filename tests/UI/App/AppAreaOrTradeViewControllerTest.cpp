// The area and trade chooser: which list it loads on each route, its tabs, its rows and the choice
// it reports.

#include "src/UI/App/AppAreaOrTradeViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "tests/UI/App/CatalogueScreenFixture.h"

namespace marlevo {
namespace {

// Records every map the chooser reports through selectedCurrentCellWithData, in order, so a test
// can compare the whole sequence of choices.
class ChoicesHeard : public AppAreaOrTradeViewControllerDelegate {
public:
    void selectedCurrentCellWithData(const std::map<std::string, std::string>& data) override {
        choices.push_back(data);
    }
    std::vector<std::map<std::string, std::string>> choices;
};

class AppAreaOrTradeViewControllerTest : public testing::CatalogueScreenFixture {
protected:
    // Canned replies. KVR3108 gives two areas whose COUNT is a string, the second with ")" before
    // "(" in its name. KVR3109 gives trades whose COUNT is an integer, the float 12.0, or absent,
    // to check how each one renders.
    AppAreaOrTradeViewControllerTest() {
        appReply("KVR3108", R"({"STATE": 0, "DATAS": [{"ID": "ar1", "NAME": "华东", "COUNT": "7"},
            {"ID": "ar2", "NAME": "西)北(", "COUNT": "3"}]})");
        appReply("KVR3109",
                 R"({"STATE": 0, "DATAS": [{"NAME": "钢铁", "COUNT": 12}, {"NAME": "物流", "COUNT": 12.0},
            {"NAME": "化工"}]})");
    }

    // Embeds a chooser the way the lists screen does.
    void embed(std::int32_t route, long long tab) {
        // The host is shown first, so the chooser's view is added to a hierarchy that is already
        // on screen.
        host_ = platform::ViewController::make<platform::ViewController>();
        show(host_);
        // The route is fixed at construction. The tests below pair route 0 with tab 0 and route 1
        // with tab 1, and check which list each pairing requests.
        chooser_ = platform::ViewController::make<AppAreaOrTradeViewController>(route);
        chooser_->view()->setFrame(platform::Rect(0, 0, 320, 504));
        // The delegate is held only through a weak_ptr; heard_ owns the listener, so it stays
        // alive for the whole test.
        chooser_->setDelegate(std::weak_ptr<AppAreaOrTradeViewControllerDelegate>(heard_));
        chooser_->setCurrentButtonIndex(tab);
        chooser_->initButtonTitleWithArray({"按地区", "按行业"});
        host_->view()->addSubview(chooser_->view());
        // ASSERT inside this void helper only returns from embed, so callers still run their
        // checks on a chooser that may not have settled.
        ASSERT_TRUE(settle());
    }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> out;
        // Reads each row's label through the table's data source, giving the strings a user would
        // see.
        auto& table = *chooser_->theFirstLevelTable();
        for (int i = 0; i < table.numberOfRowsInSection(0); ++i) {
            out.push_back(table.cellForRowAtIndexPath({0, i})->textLabel()->text());
        }
        return out;
    }

    std::shared_ptr<ChoicesHeard> heard_ = std::make_shared<ChoicesHeard>();
    std::shared_ptr<platform::ViewController> host_;
    std::shared_ptr<AppAreaOrTradeViewController> chooser_;
};

TEST_F(AppAreaOrTradeViewControllerTest, TheAppsTabRouteLoadsTheAreasAsTheViewLoads) {
    embed(0, 0);
    // Route 0 sends exactly one area request and no trade request while the view loads.
    EXPECT_EQ(appSent("KVR3108").size(), 1u);
    EXPECT_TRUE(appSent("KVR3109").empty());
    EXPECT_TRUE(chooser_->buttonArray()[0]->isSelected());
    // Each row is NAME followed by COUNT in parentheses, and the odd name "西)北(" passes through
    // unchanged.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"华东(7)", "西)北((3)"}));
    // The first-level table starts at y 63 and gives up 63 above and 64 below: 504 − 63 − 64 = 377
    // high, at the full 320 width.
    EXPECT_EQ(chooser_->theFirstLevelTable()->frame(), platform::Rect(0, 63, 320, 504 - 63 - 64));
    EXPECT_EQ(chooser_->theFirstLevelTable()->tag(), 101);
}

TEST_F(AppAreaOrTradeViewControllerTest, TheSearchRouteSelectsAndLoadsTheTabItIsGiven) {
    embed(1, 1);
    EXPECT_TRUE(appSent("KVR3108").empty());
    EXPECT_EQ(appSent("KVR3109"),
              (std::vector<std::map<std::string, std::string>>{{{"ADAPTER", "KVR3109"}, {"TOKEN", ""}}}));
    EXPECT_FALSE(chooser_->buttonArray()[0]->isSelected());
    EXPECT_TRUE(chooser_->buttonArray()[1]->isSelected());
    // COUNT 12 and 12.0 both show as "12", and a missing COUNT shows as "0".
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"钢铁(12)", "物流(12)", "化工(0)"}));
}

TEST_F(AppAreaOrTradeViewControllerTest, RowsColourTheirCountAndAreFortyFourHighWithAnArrow) {
    embed(1, 1);
    auto& table = *chooser_->theFirstLevelTable();
    auto cell = table.cellForRowAtIndexPath({0, 0});
    EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 44);
    EXPECT_EQ(cell->accessoryType(), platform::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(cell->reuseIdentifier(), "ktradeTalbeCellIdentifier");
    const auto& label = *cell->textLabel();
    EXPECT_EQ(label.font(), platform::Font::systemFont(15));
    // "钢铁(12)": characters 3 and 4 are the count.
    EXPECT_EQ(label.coloredRange(),
              (platform::ColoredRange{3, 2, *platform::Color::fromHexString("3b73bc")}));
    // The name part keeps the dark text colour; only the count range is blue.
    EXPECT_EQ(label.colorOfCharacter(0), *platform::Color::fromHexString("141414"));

    // A name holding ")" before "(" stays uncoloured.
    ASSERT_TRUE(driver_.tap(*chooser_->buttonArray()[0]));
    ASSERT_TRUE(settle());
    // After the tab switch, area rows come from their own reuse identifier.
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->reuseIdentifier(), "kareaTalbeCellIdentifier");
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 1})->textLabel()->coloredRange(), std::nullopt);
}

TEST_F(AppAreaOrTradeViewControllerTest, ATabChangeEmptiesTheListAtOnceAndRetappingDoesNothing) {
    embed(0, 0);
    // holdReplies keeps the trade reply back, so the list can be checked between the tap and the
    // reply.
    server_.holdReplies();
    ASSERT_TRUE(driver_.tapText("按行业"));
    // The table and its data source are empty at once, before any reply, so area rows never show
    // under the trade tab.
    EXPECT_EQ(chooser_->theFirstLevelTable()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(chooser_->dataSourceOfFirstAreaArr().empty());
    server_.releaseReplies();
    ASSERT_TRUE(settle());
    EXPECT_EQ(chooser_->theFirstLevelTable()->numberOfRowsInSection(0), 3);
    // Tapping the tab that is already selected sends no second request and keeps the three rows.
    ASSERT_TRUE(driver_.tapText("按行业"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(appSent("KVR3109").size(), 1u);
    EXPECT_EQ(chooser_->theFirstLevelTable()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(indicatorDown());
}

TEST_F(AppAreaOrTradeViewControllerTest, RefusedUnreadableAndFailedRepliesKeepTheListAndEndTheLoad) {
    embed(1, 1);
    // Three failures on each pass: a STATE 3 refusal with a message, a body that is a JSON array
    // instead of an object, and an empty body served as a 503.
    for (const char* body : {R"({"STATE": 3, "MSG": "稍后"})", "[1]", ""}) {
        SCOPED_TRACE(body);
        appQueue("KVR3109", std::string(body).empty() ? testsupport::FixtureReply(503, "text/html")
                                                      : testsupport::FixtureReply(200, "text/html", body));
        // Calls the load directly for the current tab, so the three trade rows loaded by embed are
        // the list that must survive.
        chooser_->requestOfTypeIsAreaOrTrade();
        ASSERT_TRUE(settle());
        // Each failure keeps the three rows, lowers the indicator and leaves no HUD showing.
        EXPECT_EQ(chooser_->dataSourceOfIndustryArr().size(), 3u);
        EXPECT_TRUE(indicatorDown());
        EXPECT_EQ(HudPresenter::shared().currentHud(), nullptr);
    }
}

TEST_F(AppAreaOrTradeViewControllerTest, EveryKindOfRowShowsItsTextInItsColoursAndBackground) {
    // A row as: identifier | text | font | colour | count colour | background | arrow.
    const auto look = [](platform::TableViewCell& cell) {
        const platform::Label& label = *cell.textLabel();
        const auto counted = label.coloredRange();
        return cell.reuseIdentifier() + " | " + label.text() + " | " + label.font().description() + " | " +
               label.colorOfCharacter(0).description() + " | " +
               (counted ? std::to_string(counted->start) + "+" + std::to_string(counted->length) + " " +
                              counted->color.description()
                        : std::string("none")) +
               " | " +
               (cell.backgroundColor() ? cell.backgroundColor()->description()
                                       : std::string("no background")) +
               " | " +
               (cell.accessoryType() == platform::TableViewCellAccessoryType::DisclosureIndicator
                    ? "arrow"
                    : "no arrow");
    };
    embed(1, 1);
    const auto rowsOf = [&](platform::TableView& table) {
        std::vector<std::string> out;
        for (int i = 0; i < table.numberOfRowsInSection(0); ++i) {
            out.push_back(look(*table.cellForRowAtIndexPath({0, i})));
        }
        return out;
    };
    // "化工(0)" colours 3+1, its single digit, while "物流(12)" colours 3+2 because 12.0 is shown as
    // 12.
    EXPECT_EQ(
        rowsOf(*chooser_->theFirstLevelTable()),
        (std::vector<std::string>{
            "ktradeTalbeCellIdentifier | 钢铁(12) | system 15 | #141414 | 3+2 #3b73bc | #ffffff | arrow",
            "ktradeTalbeCellIdentifier | 物流(12) | system 15 | #141414 | 3+2 #3b73bc | #ffffff | arrow",
            "ktradeTalbeCellIdentifier | 化工(0) | system 15 | #141414 | 3+1 #3b73bc | #ffffff | arrow"}));

    ASSERT_TRUE(driver_.tap(*chooser_->buttonArray()[0]));
    ASSERT_TRUE(settle());
    EXPECT_EQ(rowsOf(*chooser_->theFirstLevelTable()),
              (std::vector<std::string>{
                  "kareaTalbeCellIdentifier | 华东(7) | system 15 | #141414 | 3+1 #3b73bc | #ffffff | arrow",
                  "kareaTalbeCellIdentifier | 西)北((3) | system 15 | #141414 | none | #ffffff | arrow"}));

    // Sub-area rows show the name alone on their own background.
    appReply("KVR3108", R"({"STATE": 0, "DATAS": [{"ID": "ar11", "NAME": "上海", "COUNT": "4"}]})");
    // initSubAreaTableView creates the second-level table, and requestAppTradeList with area id
    // "ar1" fills it from the new KVR3108 reply.
    chooser_->initSubAreaTableView();
    chooser_->requestAppTradeList("ar1", 1);
    ASSERT_TRUE(settle());
    // Sub-area rows use a 14-point font, show no count and take the #eef2f7 background.
    EXPECT_EQ(rowsOf(*chooser_->theSecondLevelTable()),
              (std::vector<std::string>{
                  "ksubAreaTalbeCellIdentifier | 上海 | system 14 | #141414 | none | #eef2f7 | arrow"}));
}

TEST_F(AppAreaOrTradeViewControllerTest, TheSecondLevelSlidesInOverTheRightHalfWithAnAreasSubAreas) {
    embed(0, 0);
    // The first table's frame is kept because the second level's frame reuses its y and height.
    const platform::Rect first = chooser_->theFirstLevelTable()->frame();
    appReply("KVR3108", R"({"STATE": 0, "DATAS": [{"ID": "ar11", "NAME": "上海", "COUNT": "4"}]})");
    chooser_->initSubAreaTableView();
    chooser_->requestAppTradeList("ar1", 1);
    ASSERT_TRUE(settle());

    const auto second = chooser_->theSecondLevelTable();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->superview(), chooser_->view().get());
    EXPECT_EQ(second->tag(), 102);
    EXPECT_EQ(second->backgroundColor(), colorWithHexString("#eef2f7"));
    // The second table covers the right half: x 160 and width 160 of the 320-wide view.
    EXPECT_EQ(second->frame(), platform::Rect(160, first.y(), 160, first.height()));
    // lastAnimation gives the last recorded frame animation of the view. It started at x 320, just
    // past the right edge, and moved linearly over 0.3 s.
    const auto slide = platform::Animation::lastAnimation(*second, platform::AnimatedProperty::Frame);
    ASSERT_TRUE(slide.has_value());
    EXPECT_TRUE(slide->animated);
    EXPECT_DOUBLE_EQ(slide->duration, 0.3);
    EXPECT_EQ(slide->curve, platform::AnimationCurve::Linear);
    EXPECT_EQ(std::get<platform::Rect>(slide->from), platform::Rect(320, first.y(), 160, first.height()));
    // The sub-area request sends the chosen area's id as OBJ_ID.
    EXPECT_EQ(appSent("KVR3108").back().at("OBJ_ID"), "ar1");
    ASSERT_EQ(second->numberOfRowsInSection(0), 1);
    // rowTexts reads the first-level table, which still holds its two areas under the second
    // level.
    EXPECT_EQ(rowTexts().size(), 2u);  // the first level keeps its areas

    // A tab change takes it away.
    ASSERT_TRUE(driver_.tapText("按行业"));
    // The tab tap removes the second level at once, with no settle needed, and detaches it from
    // its superview.
    EXPECT_EQ(chooser_->theSecondLevelTable(), nullptr);
    EXPECT_EQ(second->superview(), nullptr);
}

TEST_F(AppAreaOrTradeViewControllerTest, AChoiceReportsItsFourValues) {
    embed(0, 0);
    // Reports area row 0, then switches to the trade tab, lets it load, and reports trade row 1.
    chooser_->theFirstLevelTable()->tapRow({0, 0});
    ASSERT_TRUE(driver_.tapText("按行业"));
    ASSERT_TRUE(settle());
    chooser_->theFirstLevelTable()->tapRow({0, 1});
    using Choice = std::map<std::string, std::string>;
    // An area choice fills keyId and titleName and leaves tradeName empty. A trade choice has no
    // id and puts its name in both tradeName and titleName. key tells which list the choice came
    // from.
    EXPECT_EQ(heard_->choices,
              (std::vector<Choice>{
                  {{"keyId", "ar1"}, {"key", "AREA"}, {"tradeName", ""}, {"titleName", "华东"}},
                  {{"keyId", ""}, {"key", "TRADE"}, {"tradeName", "物流"}, {"titleName", "物流"}},
              }));
    // The row is deselected once the choice has been reported.
    EXPECT_FALSE(chooser_->theFirstLevelTable()->indexPathForSelectedRow().has_value());
    // Without a delegate a row only deselects.
    chooser_->setDelegate({});
    chooser_->theFirstLevelTable()->tapRow({0, 0});
    EXPECT_EQ(heard_->choices.size(), 2u);
}

}  // namespace
}  // namespace marlevo
