#pragma once

#include <memory>
#include <string>
#include <vector>

#include "src/Core/Model/AppListDATAS.h"
#include "src/Core/Model/HomeListDATAS.h"
#include "src/UI/Base/AppTableViewCell.h"
#include "src/UI/Base/CommSegListController.h"

namespace marlevo {

// The user's favourites kept on the server, in two segments: articles ("资讯", "KVR4116") and
// apps ("应用", "KVR3111"), each asked for whole, with the login token or "" (no login is asked
// for). The current segment is fetched on every appearance, on a tap of the other segment, at
// the end of a swipe and on a pull of either table.
//
// Each segment keeps its own list, filled only by the replies of its own request, and its table
// draws only that list: a reply that comes after the user switched segments fills the segment it
// was asked for, and no table ever shows, sizes or opens a record of the other kind.
class UserCollectViewController : public CommSegListController, public AppTableViewCellDelegate {
public:
    static constexpr char kTitle[] = "我的收藏";
    static constexpr char kPageViewName[] = "个人收藏";
    static constexpr char kArticlesTitle[] = "资讯";
    static constexpr char kAppsTitle[] = "应用";
    static constexpr long long kArticlesSegment = 0;
    static constexpr long long kAppsSegment = 1;
    static constexpr double kArticleRowHeight = 44;

    const std::vector<std::shared_ptr<HomeListDATAS>>& articles() const { return articles_; }
    const std::vector<std::shared_ptr<AppListDATAS>>& apps() const { return apps_; }

    void backBtnAction(platform::Button& sender) override;
    // Fetches a segment: 0 the articles, 1 the apps; any other value does nothing.
    void requestNewData(long long segment);
    void requestMyInfo();
    void requestAppdatas();
    void headerRereshing() override;
    void footerRereshing() override;

    bool segmentButChangWithIndex(long long index) override;
    bool segmentSelectedCurrentButWithIndex(long long index) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

    // The buttons of an app row: the trade it shows opens the apps of that trade, the download
    // button (with the row's index) the app's screen.
    void beatTradeWithRecommandOrHomeList(const std::string& trade) override;
    void beatDownloadWithRecommandOrHomeList(long long index) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Reloads the table of a segment, when it has one.
    void reloadSegment(long long segment);
    // The app of a row, or nullptr for a row past the list.
    std::shared_ptr<AppListDATAS> appAt(long long row) const;
    void openApp(const std::shared_ptr<AppListDATAS>& app);

    std::vector<std::shared_ptr<HomeListDATAS>> articles_;
    std::vector<std::shared_ptr<AppListDATAS>> apps_;
};

}  // namespace marlevo
