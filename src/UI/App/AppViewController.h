#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "src/UI/Base/AppTableViewCell.h"
#include "src/UI/Base/BannerCarouselViewDelegate.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class Button;
}

namespace marlevo {

class AdDATAS;
class AppListDATAS;
class BannerCarouselView;

// The root screen of the third tab (应用), the front door of the catalogue: a search field in the
// navigation bar, the banner strip of the Apps tab's advertisements, a bar of four entry buttons
// pinned under the navigation bar, and the first twenty applications of the home list. The list
// is asked for each time the screen comes on screen and on a pull-down; the banners when the
// view loads and on a pull-down.
class AppViewController : public BaseViewController,
                          public BannerCarouselViewDelegate,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate,
                          public AppTableViewCellDelegate {
public:
    static constexpr char kPageViewName[] = "应用";
    static constexpr char kSearchPlaceholder[] = "搜索应用";
    static constexpr char kCellIdentifier[] = "APPTableViewCell";
    // The entry bar, the section header.
    static constexpr double kEntryBarHeight = 58;

    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<BannerCarouselView>& bannerView() const { return bannerView_; }
    const std::vector<std::shared_ptr<AppListDATAS>>& appDataListArr() const { return appDataListArr_; }
    // The search field: a button that is the navigation bar's title view.
    const std::shared_ptr<platform::Button>& searchBar() const { return searchBar_; }

    void initSearchBar();
    void searchBarEvent();
    // An entry button: the lists screen on the segment of its tag.
    void functionClassEvent(platform::Button& sender);
    // "KVR4111" of the Apps tab's place.
    void requestAd();
    // "KVR3105" for the home list, under the small loading indicator.
    void requestAPPListRequest();
    // Pull-down: banners, then the list.
    void headerRereshing();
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

    void beatTradeWithRecommandOrHomeList(const std::string& trade) override;
    void beatDownloadWithRecommandOrHomeList(long long index) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Ends the pull-down and hides the small loading indicator.
    void endListLoad();
    void openApp(std::shared_ptr<AppListDATAS> record);

    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<BannerCarouselView> bannerView_;
    std::vector<std::shared_ptr<AppListDATAS>> appDataListArr_;
    std::shared_ptr<platform::Button> searchBar_;
};

}  // namespace marlevo
