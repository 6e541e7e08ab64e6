#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/BannerCarouselViewDelegate.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class Button;
}

namespace marlevo {

class AdDATAS;
class BannerCarouselView;
class NewsCategoryDividers;
class HomeListDATAS;

// The root screen of the second tab (资讯): a banner strip, a bar of news categories pinned as the
// list's section header, and the newest articles. Newer articles are fetched each time the
// screen comes on screen and on a pull-down and go on top of those already held; the rows are the
// process-wide newsHomeListArr and stay for the whole run. A category opens news by category at
// that category; a row or an article banner opens the article screen.
class NewsViewController : public BaseViewController,
                           public BannerCarouselViewDelegate,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
public:
    static constexpr char kPageViewName[] = "资讯首页";
    static constexpr char kTitle[] = "资讯";

    const std::shared_ptr<platform::TableView>& newsTableView() const { return newsTableView_; }
    const std::shared_ptr<BannerCarouselView>& bannerView() const { return bannerView_; }
    // The rows: the process-wide list itself.
    ManagerGlobeUntil::Articles& newsListArr() const;
    // "CREATE_TIME" of the newest article held; none until one is held.
    const std::optional<std::string>& dataLastTime() const { return dataLastTime_; }
    const ManagerGlobeUntil::Categories& newsCategory() const { return newsCategory_; }

    // Pull-down: banners, newest articles, categories.
    void headerRereshing();
    // "KVR4111" with "TYPE" "1": a successful reply replaces the banner strip.
    void requestAd();
    // "KVR4112" after the newest held article: new rows go on top (appended when none is held).
    void requestNewsListData();
    // "KVR4110": the bar's categories, also the process-wide list.
    void requestNewsCategory();
    // A category button: news by category at that index, over a copy of the categories.
    void sectionHeaderBtnAction(platform::Button& sender);
    void optionScrollLoopViewWithImgs(const std::vector<std::shared_ptr<AdDATAS>>& ads);

    bool didSelectItem(BannerCarouselView& view, const std::shared_ptr<BannerCarouselItem>& item) override;
    bool currentItem(BannerCarouselView& view, int index) override;

    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView,
                                                           int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Puts the articles of a successful reply into the rows.
    void mergeNewest(const std::vector<std::shared_ptr<HomeListDATAS>>& items);
    // Ends the pull-down and hides the small loading indicator.
    void endListLoad();

    std::shared_ptr<platform::TableView> newsTableView_;
    std::shared_ptr<BannerCarouselView> bannerView_;
    std::optional<std::string> dataLastTime_;
    ManagerGlobeUntil::Categories newsCategory_;
    // The scrolling category bar's dividers, shown as the bar scrolls; none for a fixed bar.
    std::shared_ptr<NewsCategoryDividers> categoryDividers_;
};

}  // namespace marlevo
