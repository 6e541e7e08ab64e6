// The results of a trade or an area: what it asks for on every appearance and what its rows open.

#include "src/UI/App/AppSearchResultViewController.h"

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "src/Core/Model/AppListDATAS.h"
#include "src/UI/App/AppDetailViewController.h"
#include "tests/UI/App/CatalogueScreenFixture.h"

namespace marlevo {
namespace {

// Adds nothing to CatalogueScreenFixture, which provides show, settle, comeBack, appReply,
// appQueue and apps.
class AppSearchResultViewControllerTest : public testing::CatalogueScreenFixture {};

// Each setup makes the list send KVR3107 with its own KEYID, KEY and TRADE_NAME, and appearing
// again sends another request.
TEST_F(AppSearchResultViewControllerTest, EachListAsksForItsFieldsOnEveryAppearance) {
    struct Case {
        const char* name;
        std::optional<std::string> keyId, key, tradeName, titleName;
        std::map<std::string, std::string> sent;
    };
    // These fields are the same in every request: empty TOKEN and APP_NAME, and a first page of 20
    // from position 0.
    const std::map<std::string, std::string> common{
        {"ADAPTER", "KVR3107"}, {"TOKEN", ""}, {"APP_NAME", ""}, {"START_POS", "0"}, {"COUNT", "20"}};
    const auto with = [&common](std::string keyId, std::string key, std::string trade) {
        auto fields = common;
        fields["KEYID"] = std::move(keyId);
        fields["KEY"] = std::move(key);
        fields["TRADE_NAME"] = std::move(trade);
        return fields;
    };
    // A trade sends an empty KEYID, and an area sends an empty TRADE_NAME. With nothing set, all
    // three fields go out empty and the title is empty.
    const Case cases[] = {
        {"trade", "", "TRADE", "钢铁", "钢铁", with("", "TRADE", "钢铁")},
        {"area", "ar1", "AREA", "", "华东", with("ar1", "AREA", "")},
        {"nothing given", std::nullopt, std::nullopt, std::nullopt, std::nullopt, with("", "", "")},
    };
    appReply("KVR3107", apps("t", 0, 2));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto results = platform::ViewController::make<AppSearchResultViewController>();
        if (c.keyId) {
            results->setKeyId(*c.keyId);
            results->setKey(*c.key);
            results->setTradeName(*c.tradeName);
            results->setTitleName(*c.titleName);
        }
        auto navigation = show(results);
        ASSERT_TRUE(settle());
        EXPECT_EQ(results->title(), c.titleName.value_or(""));
        EXPECT_EQ(appSent("KVR3107").back(), c.sent);
        EXPECT_EQ(results->tableView()->numberOfRowsInSection(0), 2);
        const std::size_t before = appSent("KVR3107").size();
        // comeBack makes the list appear once more, and exactly one further request must follow.
        comeBack(*navigation);
        EXPECT_EQ(appSent("KVR3107").size(), before + 1);
    }
}

TEST_F(AppSearchResultViewControllerTest, ARowAndItsDownloadButtonOpenTheAppAndARefusalKeepsTheRows) {
    appQueue("KVR3107", apps("t", 0, 3));
    auto results = AppSearchResultViewController::forTrade("钢铁");
    auto navigation = show(results);
    ASSERT_TRUE(settle());
    // The cell at row 2 holds the record "t2", and its download button must open the detail for
    // it.
    auto cell = std::dynamic_pointer_cast<AppSearchResultTableViewCell>(
        results->tableView()->cellForRowAtIndexPath({0, 2}));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(driver_.tap(*cell->downButtonInCell())) << driver_.lastError();
    auto detail = top<AppDetailViewController>(*navigation);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appListData()->iDProperty(), "t2");
    // This queued failure answers the request sent when the list reappears after the pop. The
    // three rows stay and indicatorDown holds.
    appQueue("KVR3107", R"({"STATE": 1, "MSG": "错误"})");
    navigation->popViewController(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(results->dataSource().size(), 3u);
    EXPECT_TRUE(indicatorDown());
    // A plain row tap opens the detail too, here for "t0".
    results->tableView()->tapRow({0, 0});
    driver_.runUntilIdle();
    detail = top<AppDetailViewController>(*navigation);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->appListData()->iDProperty(), "t0");
}

}  // namespace
}  // namespace marlevo
