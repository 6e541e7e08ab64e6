#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "src/Core/Net/ReplyOutcome.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/CommSegListController.h"

namespace marlevo {

// News by category: one segment per category, each listing that category's articles newest
// first, 20 at a time, paged by time with "KVR4105". Pulling a list down, opening the screen, and
// every change of segment ask for newer articles; pulling up asks for older ones. The rows of the
// first three segments are the process-wide lists, so they show at once when the screen is opened
// again; from the fourth segment on this screen keeps the rows and time marks itself.
//
// The opener sets currentIndex (the tapped category) and datasArray (the categories, as
// NewsCategoryDATAS) and pushes the screen.
class NewsListViewController : public CommSegListController {
public:
    static constexpr char kPageViewName[] = "资讯分类";
    static constexpr char kTitle[] = "资讯";

    NewsListViewController();

    // The rows of the current segment; nullptr when no segment is current.
    ManagerGlobeUntil::Articles* newsListArray();
    // The current segment's newest and oldest time marks ("" when it has none).
    std::string dataLastTime() const;
    void setDataLastTime(std::string mark);
    std::string dataNextTime() const;
    void setDataNextTime(std::string mark);

    // Loads a page of the category: newer articles when pre, older ones otherwise.
    void requestNews(const std::string& category, bool isPre);
    using CommSegListController::requestNews;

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

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // The rows of a segment; nullptr for an index no category has.
    ManagerGlobeUntil::Articles* rowsOf(long long segment);
    // The category name of a segment, when the segment exists.
    std::optional<std::string> categoryOf(long long segment) const;
    // Loads the current segment; with no current segment nothing is sent and the load ends.
    void requestCurrent(bool isPre);
    void takeReply(const std::string& category, bool isPre, const ReplyOutcome& outcome);
    // Ends every refresh and hides the small loading indicator.
    void endLoad();
    void reloadCurrentTable();

    // Rows of the segments from the fourth on, by segment.
    std::map<long long, ManagerGlobeUntil::Articles> laterRows_;
    // Newest and oldest time marks, by segment.
    std::map<long long, std::string> lastTimes_;
    std::map<long long, std::string> nextTimes_;
};

}  // namespace marlevo
