#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/UI/App/AppAreaOrTradeViewController.h"
#include "src/UI/App/AppNewestTableViewCell.h"
#include "src/UI/App/AppRankingTableViewCell.h"
#include "src/UI/Base/AppTableViewCell.h"
#include "src/UI/Base/CommSegListController.h"

namespace marlevo {

class AppListDATAS;

// The catalogue's lists: "推荐", "排名" and "最新" pages of applications, twenty at a time
// ("KVR3105" of "TYPE" "1" to "3"), and a "分类" page holding the area and trade chooser. Each
// segment keeps its own rows and its own "may have more" mark: a pull-up asks for the next page
// from the number of rows held, and a short page ends that segment's paging. A reply is filed
// with the segment that asked for it, whatever shows when it comes; a page that no longer fits
// what the segment holds (a later first page replaced the rows) is dropped. Each appearance
// reloads the current segment from its first page.
class AppClassificationViewController : public CommSegListController,
                                        public AppTableViewCellDelegate,
                                        public AppRankingTableViewCellDelegate,
                                        public AppNewestTableViewCellDelegate,
                                        public AppAreaOrTradeViewControllerDelegate {
public:
    static constexpr char kPageViewName[] = "资讯分类";
    static constexpr long long kListSegments = 3;
    static constexpr long long kClassificationSegment = 3;
    static constexpr std::size_t kPageSize = 20;

    using Rows = std::vector<std::shared_ptr<AppListDATAS>>;

    // 0 from the Apps tab, 1 from the search screen (handed to the chooser).
    std::int32_t appOrsearchOfType() const { return appOrsearchOfType_; }
    void setAppOrsearchOfType(std::int32_t type) { appOrsearchOfType_ = type; }
    // The chooser's tab: 0 areas, 1 trades.
    long long areaOrTradeBtnIndex() const { return areaOrTradeBtnIndex_; }
    void setAreaOrTradeBtnIndex(long long index) { areaOrTradeBtnIndex_ = index; }

    // The rows of a list segment (0 to 2); nullptr for the "分类" page or another index.
    const Rows* rowsOf(long long segment) const;
    // The rows of the current segment; nullptr on the "分类" page.
    const Rows* dataSourceArr() const { return rowsOf(currentIndex()); }
    // Whether a further page may follow in a list segment.
    bool mayHaveMore(long long segment) const;
    const std::shared_ptr<AppAreaOrTradeViewController>& classificationView() const {
        return classificationView_;
    }

    void setNavigationTitle();
    // Loads the current segment from its first page (nothing on the "分类" page).
    void judgeRequestTypeWithTable();
    void backBtnAction(platform::Button& sender) override;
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

    void beatTradeWithRecommandOrHomeList(const std::string& trade) override;
    void beatDownloadWithRecommandOrHomeList(long long index) override;
    void beatDownloadWithRankingList(long long index) override;
    void beatTradeWithNewestList(const std::string& trade) override;
    void beatDownloadWithNewestList(long long index) override;
    void selectedCurrentCellWithData(const std::map<std::string, std::string>& data) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    struct Segment {
        Rows rows;
        bool mayHaveMore = true;
        // Counts first-page loads; a reply of an earlier one is stale.
        std::uint64_t generation = 0;
    };

    // The pages: three lists and the chooser.
    void appTableView(const std::vector<std::string>& titles);
    Segment* segmentAt(long long index);
    // Sends a page of a list segment from a start position.
    void requestAPPListRequest(long long segment, std::size_t start);
    void takeReply(long long segment, std::uint64_t generation, std::size_t start,
                   const ReplyOutcome& outcome);
    // Ends the refresh of every list and hides the small loading indicator.
    void endLoad();
    // A tap or a settled swipe chose the segment: an empty list loads, a full one shows.
    void showSegment();
    void openApp(long long index);
    void openTrade(const std::string& trade);

    std::int32_t appOrsearchOfType_ = 0;
    long long areaOrTradeBtnIndex_ = 0;
    std::array<Segment, kListSegments> segments_;
    std::shared_ptr<AppAreaOrTradeViewController> classificationView_;
};

}  // namespace marlevo
