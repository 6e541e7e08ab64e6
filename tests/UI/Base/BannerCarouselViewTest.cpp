#include "src/UI/Base/BannerCarouselView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "src/Core/Model/AdDATAS.h"
#include "src/UI/Base/BannerCarouselItem.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/GeometryExpectations.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"

namespace marlevo {
namespace {

using platform::Point;
using platform::Rect;

constexpr Rect kStripFrame(0, 0, 320, 170);
// Long enough for a page animation to finish.
constexpr double kSettle = 0.5;

class RecordingBannerDelegate : public BannerCarouselViewDelegate {
public:
    bool didSelectItem(BannerCarouselView&, const std::shared_ptr<BannerCarouselItem>& item) override {
        selected.push_back(item);
        return true;
    }
    bool currentItem(BannerCarouselView&, int page) override {
        pages.push_back(page);
        return true;
    }

    std::vector<std::shared_ptr<BannerCarouselItem>> selected;
    std::vector<int> pages;
};

// Answers taps only.
class TapOnlyDelegate : public BannerCarouselViewDelegate {
public:
    bool didSelectItem(BannerCarouselView&, const std::shared_ptr<BannerCarouselItem>& item) override {
        selected.push_back(item);
        return true;
    }

    std::vector<std::shared_ptr<BannerCarouselItem>> selected;
};

std::shared_ptr<AdDATAS> makeAd(int index, const std::string& imageUrl) {
    return AdDATAS::modelObjectWithDictionary(platform::Value::dictionary({
        {"SRC", imageUrl},
        {"OBJ_ID", "ad-" + std::to_string(index)},
    }));
}

std::vector<std::shared_ptr<AdDATAS>> makeAds(int count,
                                              const std::string& urlBase = "http://127.0.0.1:9/banner-") {
    std::vector<std::shared_ptr<AdDATAS>> ads;
    for (int i = 0; i < count; ++i) {
        ads.push_back(makeAd(i, urlBase + std::to_string(i) + ".png"));
    }
    return ads;
}

// The looped list as the tab screens build it: a copy of the last banner, the banners, a copy of
// the first (copies only for two banners or more).
BannerCarouselView::Items loopedItems(const std::vector<std::shared_ptr<AdDATAS>>& ads) {
    const int n = static_cast<int>(ads.size());
    auto item = [&](int adIndex, long tag) {
        auto made = std::make_shared<BannerCarouselItem>(
            platform::Value::dictionary({{"title", "title" + std::to_string(adIndex)}}), tag);
        made->setImage(ads[static_cast<std::size_t>(adIndex)]->sRC().value_or(""));
        made->setAdData(ads[static_cast<std::size_t>(adIndex)]);
        return made;
    };
    BannerCarouselView::Items items;
    if (n >= 2) {
        items.push_back(item(n - 1, -1));
    }
    for (int i = 0; i < n; ++i) {
        items.push_back(item(i, i));
    }
    if (n >= 2) {
        items.push_back(item(0, n));
    }
    return items;
}

class BannerCarouselViewTest : public testsupport::EnvironmentTest {
protected:
    BannerCarouselViewTest() {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }

    std::shared_ptr<BannerCarouselView> show(const std::vector<std::shared_ptr<AdDATAS>>& ads,
                                             bool isAuto = true) {
        auto strip = BannerCarouselView::create(kStripFrame, delegate, loopedItems(ads), isAuto);
        screen->view()->addSubview(strip);
        driver.runUntilIdle();
        return strip;
    }

    static double offset(const BannerCarouselView& strip) { return strip.scrollView()->contentOffset().x; }

    std::shared_ptr<platform::Window> window = platform::View::make<platform::Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<platform::ViewController> screen = platform::ViewController::make();
    std::shared_ptr<RecordingBannerDelegate> delegate = std::make_shared<RecordingBannerDelegate>();
    testsupport::ScreenDriver driver{window};
};

TEST(BannerCarouselItemTest, InitialisersKeepTitleImageAndTag) {
    const BannerCarouselItem plain("Spring sale", "http://example.com/a.png", 7);
    EXPECT_EQ(plain.title(), "Spring sale");
    EXPECT_EQ(plain.image(), "http://example.com/a.png");
    EXPECT_EQ(plain.tag(), 7);
    EXPECT_EQ(plain.adData(), nullptr);

    const BannerCarouselItem fromDict(platform::Value::dictionary({{"title", "title2"}, {"other", 1}}), -1);
    EXPECT_EQ(fromDict.title(), "title2");
    EXPECT_EQ(fromDict.image(), "");
    EXPECT_EQ(fromDict.tag(), -1);

    // Anything but a dictionary leaves the item empty, the tag apart.
    for (const platform::Value& notADict :
         {platform::Value(), platform::Value("title"), platform::Value::array({"title", "x"})}) {
        const BannerCarouselItem item(notADict, 3);
        EXPECT_EQ(item.title(), "");
        EXPECT_EQ(item.tag(), 3);
    }
}

TEST_F(BannerCarouselViewTest, LaysTheItemsOutInListOrderAndOpensOnTheFirstRealBanner) {
    struct Case {
        int banners;
        std::vector<std::string> order;  // the record behind each page
        double startOffset;
    };
    const Case cases[] = {
        {0, {}, 0},
        {1, {"ad-0"}, 0},
        {4, {"ad-3", "ad-0", "ad-1", "ad-2", "ad-3", "ad-0"}, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banners);
        const auto ads = makeAds(c.banners);
        auto strip = show(ads);
        const auto& scroll = *strip->scrollView();

        ASSERT_EQ(strip->imageItems().size(), c.order.size());
        ASSERT_EQ(scroll.subviews().size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            EXPECT_EQ(strip->imageItems()[i]->adData()->oBJID(), c.order[i]);
            auto* page = dynamic_cast<platform::ImageView*>(scroll.subviews()[i].get());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->frame(), Rect(320.0 * static_cast<double>(i), 0, 320, 170));
            EXPECT_EQ(page->requestedUrl(), strip->imageItems()[i]->image());
        }
        EXPECT_EQ(scroll.contentSize(), (platform::Size{320.0 * static_cast<double>(c.order.size()), 170}));
        EXPECT_EQ(scroll.contentOffset(), Point(c.startOffset, 0));
        EXPECT_TRUE(scroll.isPagingEnabled());
        EXPECT_FALSE(scroll.scrollsToTop());
        EXPECT_FALSE(scroll.showsHorizontalScrollIndicator());
        // The scroll view is the strip's only subview: no page dots.
        ASSERT_EQ(strip->subviews().size(), 1u);
        EXPECT_EQ(strip->pageControl()->numberOfPages(), c.banners);
        EXPECT_EQ(strip->pageControl()->currentPage(), 0);
        EXPECT_EQ(strip->isAdvancePending(), c.banners >= 2);

        // Fewer than two banners never move by themselves; a tap hands over the one banner.
        driver.advance(3 * 4.0);
        if (c.banners < 2) {
            EXPECT_EQ(scroll.contentOffset(), Point(0, 0));
            EXPECT_TRUE(driver.tap(*strip->scrollView()) || c.banners == 0) << driver.lastError();
            ASSERT_EQ(delegate->selected.size(), static_cast<std::size_t>(c.banners));
            if (c.banners == 1) {
                EXPECT_EQ(delegate->selected[0]->adData(), ads[0]);
            }
            EXPECT_TRUE(delegate->pages.empty());
        }
        strip->removeFromSuperview();
        delegate->selected.clear();
        delegate->pages.clear();
    }
}

TEST_F(BannerCarouselViewTest, ItemsGivenOneByOneEndAtTheFirstNullAndAdvance) {
    const auto ads = makeAds(2);
    auto items = loopedItems(ads);
    auto strip = BannerCarouselView::createWithFocusImageItems(
        kStripFrame, delegate, {items[0], items[1], items[2], nullptr, items[3]});
    ASSERT_EQ(strip->imageItems().size(), 3u);
    EXPECT_EQ(strip->imageItems()[2], items[2]);
    EXPECT_TRUE(strip->isAutoPlay());
    EXPECT_TRUE(strip->isAdvancePending());
}

TEST_F(BannerCarouselViewTest, AdvancesEveryFourSecondsAndWrapsFromTheLastCopyToTheFirstBanner) {
    auto strip = show(makeAds(4));
    ASSERT_EQ(offset(*strip), 320);

    driver.advance(4.0 - 0.1);
    EXPECT_EQ(offset(*strip), 320);
    driver.advance(0.1 + kSettle);
    EXPECT_EQ(offset(*strip), 640);
    EXPECT_EQ(delegate->pages, (std::vector<int>{1}));

    for (double expected : {960.0, 1280.0}) {
        driver.advance(4.0);
        EXPECT_EQ(offset(*strip), expected);
    }
    // The next page is the copy of banner 0: the strip lands back on banner 0 itself.
    driver.advance(4.0);
    EXPECT_EQ(offset(*strip), 320);
    EXPECT_FALSE(strip->scrollView()->isAnimatingScroll());
    EXPECT_EQ(delegate->pages, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(strip->pageControl()->currentPage(), 0);

    // And goes on from there.
    driver.advance(4.0);
    EXPECT_EQ(offset(*strip), 640);
    EXPECT_EQ(delegate->pages, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_F(BannerCarouselViewTest, WithoutAutoPlayNothingMovesByItselfButSwipesStillWrap) {
    auto strip = show(makeAds(4), false);
    EXPECT_FALSE(strip->isAdvancePending());
    driver.advance(5 * 4.0);
    EXPECT_EQ(offset(*strip), 320);
    EXPECT_TRUE(delegate->pages.empty());

    // A swipe right from banner 0 reaches the copy of the last banner and lands on the last banner.
    ASSERT_TRUE(driver.drag(*strip->scrollView(), Point(200, 0), Point(100, 0))) << driver.lastError();
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 4 * 320);
    EXPECT_EQ(delegate->pages, (std::vector<int>{3}));

    // A swipe left from the last banner reaches the copy of banner 0 and lands on banner 0.
    ASSERT_TRUE(driver.drag(*strip->scrollView(), Point(-200, 0), Point(-100, 0))) << driver.lastError();
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 320);
    EXPECT_EQ(delegate->pages, (std::vector<int>{3, 0}));
    EXPECT_FALSE(strip->isAdvancePending());
}

TEST_F(BannerCarouselViewTest, ReportsTheCurrentBannerOnlyWhenItChanges) {
    auto strip = show(makeAds(4), false);
    auto& scroll = *strip->scrollView();

    // Less than half a page and back: the same banner, no notice.
    ASSERT_TRUE(driver.drag(scroll, Point(-150, 0))) << driver.lastError();
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 320);
    EXPECT_TRUE(delegate->pages.empty());

    // One page on, in many steps: one notice.
    ASSERT_TRUE(driver.drag(scroll, Point(-300, 0), Point(-100, 0), 30)) << driver.lastError();
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 640);
    EXPECT_EQ(delegate->pages, (std::vector<int>{1}));

    // scrollToIndex shows the banner; an index past either end shows the last one.
    strip->scrollToIndex(2);
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 960);
    strip->scrollToIndex(9);
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 1280);
    strip->scrollToIndex(-1);
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 1280);
    EXPECT_EQ(delegate->pages, (std::vector<int>{1, 2, 3}));

    // A delegate that does not answer current-banner notices still gets taps; the strip keeps
    // its own count of the banner in view.
    auto tapOnly = std::make_shared<TapOnlyDelegate>();
    strip->setDelegate(tapOnly);
    strip->scrollToIndex(0);
    driver.advance(kSettle);
    EXPECT_EQ(strip->pageControl()->currentPage(), 0);
    ASSERT_TRUE(driver.tap(scroll)) << driver.lastError();
    ASSERT_EQ(tapOnly->selected.size(), 1u);
    EXPECT_EQ(tapOnly->selected[0]->adData()->oBJID(), "ad-0");
    EXPECT_EQ(delegate->pages, (std::vector<int>{1, 2, 3}));
}

TEST_F(BannerCarouselViewTest, OnlyBannersThatExistAreReported) {
    // One banner dragged far past its edge, and a list of two with no room for a real banner
    // between its copies: neither has another banner to report.
    for (std::size_t count : {1u, 2u}) {
        SCOPED_TRACE(count);
        auto items = loopedItems(makeAds(1));
        items.resize(count, items.front());
        auto strip = BannerCarouselView::create(kStripFrame, delegate, items, false);
        screen->view()->addSubview(strip);
        for (double dx : {-250.0, 250.0}) {
            ASSERT_TRUE(driver.drag(*strip->scrollView(), Point(dx, 0))) << driver.lastError();
            driver.advance(kSettle);
        }
        EXPECT_TRUE(delegate->pages.empty());
        EXPECT_EQ(strip->pageControl()->currentPage(), 0);
        strip->removeFromSuperview();
    }
}

TEST_F(BannerCarouselViewTest, ADragReleasedAtRestOnAPageMovesOnOnePage) {
    auto strip = show(makeAds(4), false);
    // Exactly one page, no velocity: nothing left to settle, so the strip moves on by itself.
    ASSERT_TRUE(driver.drag(*strip->scrollView(), Point(-320, 0))) << driver.lastError();
    EXPECT_EQ(offset(*strip), 640);
    driver.advance(kSettle);
    EXPECT_EQ(offset(*strip), 960);
    EXPECT_EQ(delegate->pages, (std::vector<int>{1, 2}));
}

TEST_F(BannerCarouselViewTest, ATapHandsOverTheItemInViewCopiesWithTheirBannersRecord) {
    const auto ads = makeAds(4);
    auto strip = show(ads, false);
    auto& scroll = *strip->scrollView();

    ASSERT_TRUE(driver.tap(scroll)) << driver.lastError();
    strip->scrollToIndex(3);
    driver.advance(kSettle);
    ASSERT_TRUE(driver.tap(scroll)) << driver.lastError();
    // Held part of the way onto the copy of the last banner, which is then the page in view.
    scroll.beginDragging();
    scroll.dragMove(Point(-320 * 3 - 100, 0));
    scroll.endDragging(Point());
    scroll.beginDragging();
    scroll.dragMove(Point(220, 0));
    ASSERT_LT(offset(*strip), 320);
    ASSERT_GT(offset(*strip), 0);
    ASSERT_TRUE(driver.tap(scroll)) << driver.lastError();
    scroll.endDragging(Point());

    ASSERT_EQ(delegate->selected.size(), 3u);
    EXPECT_EQ(delegate->selected[0]->adData(), ads[0]);
    EXPECT_EQ(delegate->selected[0]->tag(), 0);
    EXPECT_EQ(delegate->selected[1]->adData(), ads[3]);
    EXPECT_EQ(delegate->selected[1]->tag(), 3);
    EXPECT_EQ(delegate->selected[2], strip->imageItems().front());
    EXPECT_EQ(delegate->selected[2]->adData(), ads[3]);
    EXPECT_EQ(delegate->selected[2]->tag(), -1);
}

TEST_F(BannerCarouselViewTest, NoAdvanceOnceTheStripIsOutOfItsWindowOrGone) {
    auto strip = show(makeAds(4));

    // Taken out of the window: nothing moves until it is back.
    strip->removeFromSuperview();
    EXPECT_FALSE(strip->isAdvancePending());
    driver.advance(5 * 4.0);
    EXPECT_EQ(offset(*strip), 320);
    screen->view()->addSubview(strip);
    EXPECT_TRUE(strip->isAdvancePending());
    driver.advance(4.0 + kSettle);
    EXPECT_EQ(offset(*strip), 640);
    EXPECT_EQ(delegate->pages, (std::vector<int>{1}));

    // Its screen leaves the window (another tab shows): the same.
    window->setRootViewController(platform::ViewController::make());
    driver.runUntilIdle();
    EXPECT_FALSE(strip->isAdvancePending());
    driver.advance(5 * 4.0);
    EXPECT_EQ(offset(*strip), 640);

    // Replaced and let go: the pending advance does not keep it, and nothing more is reported.
    window->setRootViewController(screen);
    driver.runUntilIdle();
    EXPECT_TRUE(strip->isAdvancePending());
    std::weak_ptr<BannerCarouselView> old = strip;
    strip->removeFromSuperview();
    strip.reset();
    EXPECT_TRUE(old.expired());
    auto unshown = BannerCarouselView::create(kStripFrame, delegate, loopedItems(makeAds(3)));
    ASSERT_TRUE(unshown->isAdvancePending());
    std::weak_ptr<BannerCarouselView> neverShown = unshown;
    unshown.reset();
    EXPECT_TRUE(neverShown.expired());
    driver.advance(5 * 4.0);
    EXPECT_EQ(delegate->pages, (std::vector<int>{1}));
}

TEST_F(BannerCarouselViewTest, PagesShowThePlaceholderUntilTheirImageArrives) {
    testsupport::FixtureServer server;
    testsupport::FixtureFileOptions png;
    png.mediaType = "image/png";
    server.serveBytes("banner-0.png", testsupport::makePng(640, 340), png);
    server.serveBytes("banner-1.png", testsupport::makePng(600, 300), png);
    server.reply("banner-2.png", testsupport::FixtureReply(404, "text/html", "gone"));
    server.holdReplies();
    platform::LogCapture log;
    const auto ads = makeAds(3, server.url("banner-"));
    auto strip = show(ads);

    std::vector<platform::ImageView*> pages;
    for (const auto& view : strip->scrollView()->subviews()) {
        pages.push_back(dynamic_cast<platform::ImageView*>(view.get()));
        ASSERT_NE(pages.back(), nullptr);
        EXPECT_EQ(pages.back()->imageName(), "scrollDefault");
        ASSERT_TRUE(pages.back()->image());
        EXPECT_EQ(pages.back()->image()->size(), (platform::Size{320, 170}));
    }
    ASSERT_EQ(pages.size(), 5u);
    server.releaseReplies();

    // Pages 0 and 3 show banner 2 and banner 2 is missing: they keep the placeholder.
    auto shows = [&](std::size_t page, int banner) {
        return pages[page]->image() &&
               pages[page]->image()->url() == server.url("banner-" + std::to_string(banner) + ".png");
    };
    ASSERT_TRUE(driver.runUntil(
        [&] { return shows(1, 0) && shows(2, 1) && shows(4, 0) && log.contains("no image from"); }, 30));
    driver.runUntilIdle();
    EXPECT_EQ(pages[0]->imageName(), "scrollDefault");
    EXPECT_EQ(pages[3]->imageName(), "scrollDefault");
    // A copy loads the same address as its banner, once for both.
    EXPECT_EQ(server.requestCount("banner-0.png"), 1u);
    EXPECT_EQ(server.requestCount("banner-2.png"), 1u);
}

TEST_F(BannerCarouselViewTest, PagesFollowTheWidthTheStripIsGiven) {
    // A table makes its header as wide as itself: on a wider screen the strip is widened after it
    // was made 320 wide, and its pages, offsets and advance follow.
    for (double width : {375.0, 414.0, 320.0}) {
        SCOPED_TRACE(width);
        const auto ads = makeAds(4);
        auto strip = show(ads);
        delegate->pages.clear();
        delegate->selected.clear();
        driver.advance(4.0 + kSettle);
        ASSERT_EQ(offset(*strip), 640);  // banner 1

        strip->setFrame(Rect(0, 0, width, 170));
        driver.runUntilIdle();
        const auto& scroll = *strip->scrollView();
        EXPECT_TRUE(testsupport::RectNear(scroll.frame(), Rect(0, 0, width, 170)));
        ASSERT_EQ(scroll.subviews().size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_TRUE(testsupport::RectNear(scroll.subviews()[i]->frame(),
                                              Rect(width * static_cast<double>(i), 0, width, 170)))
                << i;
        }
        EXPECT_EQ(scroll.contentSize().width, width * 6);
        EXPECT_EQ(scroll.contentSize().height, 170);
        // The banner in view stays in view, a whole page.
        EXPECT_EQ(offset(*strip), 2 * width);
        EXPECT_EQ(strip->pageControl()->currentPage(), 1);

        // It advances by whole pages of its width and wraps from the copy of banner 0.
        for (double page : {3.0, 4.0, 1.0}) {
            driver.advance(4.0);
            EXPECT_EQ(offset(*strip), page * width);
        }
        EXPECT_EQ(delegate->pages, (std::vector<int>{1, 2, 3, 0}));
        ASSERT_TRUE(driver.tap(*strip->scrollView())) << driver.lastError();
        ASSERT_EQ(delegate->selected.size(), 1u);
        EXPECT_EQ(delegate->selected[0]->adData(), ads[0]);
        strip->removeFromSuperview();
    }
}

}  // namespace
}  // namespace marlevo
