/*
 * Checks the article publisher and its interval option. The publisher is given the demo catalogue,
 * a 20-second interval and a clock function. Moving that clock forward must add one article per
 * elapsed interval ahead of the catalogue's samples, rotating through the categories and dated by
 * when each fell due. The option parser must accept only whole seconds within a day.
 */
#include "tools/demo-server/NewsPublisher.h"

#include <gtest/gtest.h>

#include "tools/demo-server/ServerOptions.h"

namespace marlevo::demo {
namespace {

using namespace std::chrono_literals;

TEST(NewsPublisherTest, PublishesOneArticleAnIntervalEachCategoryInTurnNewestFirst) {
    const DemoCatalogue catalogue = DemoCatalogue::load(ServerOptions::defaultDataDir() / "demo.json");
    auto now = std::chrono::system_clock::now();
    const auto start = now;
    // The lambda captures now by reference, so changing now moves the publisher's time without any
    // waiting.
    NewsPublisher publisher(catalogue, 20.0, [&] { return now; });
    const std::size_t samples = catalogue.articles().size();
    EXPECT_EQ(publisher.articles().size(), samples);

    // At 19 seconds no interval has passed, so only the samples are listed.
    now = start + 19s;
    EXPECT_EQ(publisher.articles().size(), samples);
    // 65 seconds covers due times 20, 40 and 60, giving three articles. The fourth falls due at
    // 80.
    now = start + 65s;
    const auto all = publisher.articles();
    ASSERT_EQ(all.size(), samples + 3);
    // The newest first, dated when each fell due, the categories in their order.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Article& article = *all[i];
        // Index 0 is the third article, due at 60 s and in category index 2. Index 2 is the first,
        // due at 20 s and in category index 0.
        const std::size_t number = 3 - i;
        EXPECT_EQ(article.createTime, NewsPublisher::timeText(start + 20s * static_cast<int>(number)));
        EXPECT_EQ(article.category, catalogue.categories()[number - 1].name);
        EXPECT_FALSE(article.image.empty());
        // article(id) returns a pointer to the very object the listing holds.
        EXPECT_EQ(publisher.article(article.id), &article);
    }
    EXPECT_GT(all[0]->createTime, all[3]->createTime);
    // The samples follow the published articles, and the first of them is the catalogue's own
    // object rather than a copy.
    EXPECT_EQ(all[3], &catalogue.articles().front());
}

TEST(NewsPublisherTest, TheOptionTakesWholeSecondsWithinADay) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<double> every;
        bool accepted;
    };
    // An absent option leaves publishEvery empty. Zero, negative, fractional, over-a-day values
    // and a missing value are each refused.
    const Case cases[] = {
        {{}, std::nullopt, true},
        {{"--publish-every", "20"}, 20, true},
        {{"--publish-every", "0"}, std::nullopt, false},
        {{"--publish-every", "-5"}, std::nullopt, false},
        {{"--publish-every", "1.5"}, std::nullopt, false},
        {{"--publish-every", "86401"}, std::nullopt, false},
        {{"--publish-every"}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : "");
        std::string error;
        const auto options = ServerOptions::parse(c.arguments, error);
        ASSERT_EQ(options.has_value(), c.accepted) << error;
        if (options) {
            EXPECT_EQ(options->publishEvery, c.every);
        }
    }
}

}  // namespace
}  // namespace marlevo::demo
