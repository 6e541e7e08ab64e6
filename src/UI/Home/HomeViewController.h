#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "src/UI/Base/BannerCarouselViewDelegate.h"
#include "src/UI/Base/BaseViewController.h"

namespace marlevo {

class AdDATAS;
class BannerCarouselView;
class HomeListDATAS;

// The root screen of the first tab (首页): a strip of advertisement banners above the first ten
// articles of the home feed. It reloads the list and the process-wide categories each time it
// comes on screen, banners and list on a pull-down, opens the article screen for a row or an
// article banner, and presents the pushed message the app was launched with, once.
class HomeViewController : public BaseViewController,
                           public BannerCarouselViewDelegate,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
public:
    static constexpr char kPageViewName[] = "首页";
    static constexpr char kTitle[] = "首页";

    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<BannerCarouselView>& bannerView() const { return bannerView_; }
    const std::vector<std::shared_ptr<HomeListDATAS>>& homeListArr() const { return homeListArr_; }

    // Pull-down: banners, then the list.
    void headerRereshing();
    // "KVR4111" with "TYPE" "0": a successful reply replaces the banner strip.
    void requestAd();
    // "KVR4115", the first ten articles: a successful reply replaces the rows.
    void requestHomeListData();
    // "KVR4110": a successful reply becomes the process-wide category list.
    void requestNewsCategory();
    // A new banner strip over the ads becomes the table's header.
    void optionScrollLoopViewWithImgs(const std::vector<std::shared_ptr<AdDATAS>>& ads);

    bool didSelectItem(BannerCarouselView& view, const std::shared_ptr<BannerCarouselItem>& item) override;
    bool currentItem(BannerCarouselView& view, int index) override;

    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Presents the launch message, when there is one, as a modal message screen.
    void presentLaunchMessage();
    // Ends the pull-down and hides the small loading indicator.
    void endListLoad();

    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<BannerCarouselView> bannerView_;
    std::vector<std::shared_ptr<HomeListDATAS>> homeListArr_;
};

}  // namespace marlevo
