/*
 * Checks how AdBannerItems turns ad records into carousel items and which ads open an article. Ads
 * are parsed from JSON literals, and summary flattens each item to id, title, tag and image so a
 * whole list is compared in one EXPECT_EQ, with SCOPED_TRACE naming the failing case.
 */
#include "src/UI/Base/AdBannerItems.h"

#include <gtest/gtest.h>

#include "platform/foundation/Json.h"
#include "src/Core/Model/AdDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "tests/support/TestEnvironment.h"

namespace marlevo {
namespace {

std::shared_ptr<AdDATAS> ad(const char* json) {
    return AdDATAS::modelObjectWithDictionary(*platform::Json::parse(json));
}

struct Item {
    std::string objectId;
    std::string title;
    long tag;
    std::string image;
    bool operator==(const Item&) const = default;
};

std::vector<Item> summary(const BannerCarouselView::Items& items) {
    std::vector<Item> out;
    for (const auto& item : items) {
        // A missing id reads as an empty string; adData() is dereferenced, so every item is
        // expected to carry its ad.
        out.push_back({item->adData()->oBJID().value_or(""), item->title(), item->tag(), item->image()});
    }
    return out;
}

TEST(AdBannerItemsTest, LoopsTwoOrMoreAdsAndLeavesOutAdsWithoutAnObjectId) {
    const auto a = ad(R"({"OBJ_ID": "A", "SRC": "http://h/a.png"})");
    const auto b = ad(R"({"OBJ_ID": "B", "SRC": "http://h/b.png"})");
    const auto noId = ad(R"({"SRC": "http://h/x.png"})");
    const auto emptyId = ad(R"({"OBJ_ID": "", "SRC": "http://h/y.png"})");
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<AdDATAS>> ads;
        std::vector<Item> items;
    };
    // n ads give a copy of the last tagged -1, the ads tagged 0 to n-1, then a copy of the first
    // tagged n: {a, b} gives B(-1), A(0), B(1), A(2). Ads whose id is missing or empty are dropped
    // before numbering, so {noId, a, emptyId} is a lone A at tag 0, with no copies.
    const Case cases[] = {
        {"none", {}, {}},
        {"one", {a}, {{"A", "title0", 0, "http://h/a.png"}}},
        {"two",
         {a, b},
         {{"B", "title1", -1, "http://h/b.png"},
          {"A", "title0", 0, "http://h/a.png"},
          {"B", "title1", 1, "http://h/b.png"},
          {"A", "title0", 2, "http://h/a.png"}}},
        {"ads without ids", {noId, a, emptyId}, {{"A", "title0", 0, "http://h/a.png"}}},
        {"only ads without ids", {noId, emptyId}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(AdBannerItems::loopedItems(c.ads)), c.items);
    }
}

TEST(AdBannerItemsTest, OnlyArticleAdsWithAnIdOpenAnArticle) {
    struct Case {
        const char* json;
        std::optional<std::string> opens;
    };
    // An action type of 0, as text or as a number, "news", or none at all opens the article; 1
    // never does, and neither does a missing or empty id.
    const Case cases[] = {
        {R"({"ACTION_TYPE": "0", "OBJ_ID": "n1"})", "n1"},
        {R"({"OBJ_ID": "n2"})", "n2"},
        {R"({"ACTION_TYPE": "news", "OBJ_ID": "n3"})", "n3"},
        {R"({"ACTION_TYPE": 0, "OBJ_ID": "n4"})", "n4"},
        {R"({"ACTION_TYPE": "1", "OBJ_ID": "p1"})", std::nullopt},
        {R"({"ACTION_TYPE": 1, "OBJ_ID": "p2"})", std::nullopt},
        {R"({"ACTION_TYPE": "0"})", std::nullopt},
        {R"({"ACTION_TYPE": "0", "OBJ_ID": ""})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto article = AdBannerItems::articleForAd(ad(c.json).get());
        if (!c.opens) {
            EXPECT_EQ(article, nullptr);
            continue;
        }
        ASSERT_NE(article, nullptr);
        EXPECT_EQ(article->iDProperty(), *c.opens);
        // The article carries only the ad's id; its title stays unset.
        EXPECT_EQ(article->tITLE(), std::nullopt);
    }
    EXPECT_EQ(AdBannerItems::articleForAd(nullptr), nullptr);
}

}  // namespace
}  // namespace marlevo
