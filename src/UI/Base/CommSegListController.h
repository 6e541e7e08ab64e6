#pragma once

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/Base/RW_Segment_ViewDelegate.h"

namespace marlevo {

class Record;
class RW_Segment_View;

// The base of the screens that show several lists side by side: the segment bar on top and under
// it a horizontally paged area (tableScrollview) with one pull-to-refresh table per segment.
// Swiping the pages or tapping a title switches the segment; the base keeps the bar's selection,
// its slider line and its scrolling strip in step with the pages. Its own table answers show
// nothing; a subclass supplies the titles, the rows and the loading.
//
// Contract for a subclass. The opener sets currentIndex (the start segment) and datasArray, then
// pushes the screen. The subclass, in viewDidLoad after the base's: fills buttonTitleArray; gives
// the bar (segmentView()) the start index and the titles and calls its greatButton (or
// greatButtonNoScroll together with currentShowButton = the number of titles); adds segmentView()
// to its view; calls greatTableView with the titles; adds tableScrollview() to its view. It
// overrides the table answers (tables are told apart by their tag, the segment index), loads in
// headerRereshing / footerRereshing and calls refreshingEnd when the load has answered, and loads
// on a page change in requestNews, or by overriding segmentButChangWithIndex (calling the base's
// first) and scrollViewDidEndDecelerating (calling the base's first). scrollViewDidScroll stays
// the base's.
//
// Indices are checked throughout: an index no table or button has is ignored, and a start index
// beyond the titles is brought into range when the tables are built. Without titles (or with no
// visible buttons) nothing moves.
class CommSegListController : public BaseViewController,
                              public RW_Segment_ViewDelegate,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate {
public:
    // How many title buttons are visible when a subclass has not said.
    static constexpr long long kDefaultShowButtons = 3;
    static constexpr char kCellIdentifier[] = "NewsDetailTableViewCell";

    CommSegListController();
    ~CommSegListController() override;

    // Number of title buttons visible at once: the divisor of the slider and strip movement.
    long long currentShowButton() const { return currentShowButton_; }
    void setCurrentShowButton(long long count) { currentShowButton_ = count; }
    // The subclass's source records, as the opener hands them over; the base never reads them.
    const std::vector<std::shared_ptr<Record>>& datasArray() const { return datasArray_; }
    void setDatasArray(std::vector<std::shared_ptr<Record>> records) { datasArray_ = std::move(records); }
    // Segment titles, one per table.
    std::vector<std::string>& buttonTitleArray() { return buttonTitleArray_; }
    void setButtonTitleArray(std::vector<std::string> titles) { buttonTitleArray_ = std::move(titles); }
    // The selected segment, which is also the page shown.
    long long currentIndex() const { return currentIndex_; }
    void setCurrentIndex(long long index) { currentIndex_ = index; }
    // Total item count of the last list reply; kept for subclasses.
    double totalCount() const { return totalCount_; }
    void setTotalCount(double count) { totalCount_ = count; }
    // Table i shows segment i and has tag i.
    const std::vector<std::shared_ptr<platform::TableView>>& tableArray() const { return tableArray_; }
    // Rows of the base's own table answers (only their count is used); a subclass may keep its
    // rows here or in a list of its own.
    std::vector<std::any>& newsListArray() { return newsListArray_; }

    // The segment bar, (0, 0, screen width, 40), made on first use: the controller is its delegate
    // and the scroll delegate of its strip.
    const std::shared_ptr<RW_Segment_View>& segmentView();
    // The paged area under the bar, made on first use (and the bar with it): as wide as the screen,
    // as high as the view less the bar and the navigation bar.
    const std::shared_ptr<platform::ScrollView>& tableScrollview();

    // One table per title, side by side in the paged area, which is put on the page of
    // currentIndex at once.
    void greatTableView(const std::vector<std::string>& titles);

    // Pull-down and pull-up on a table. The base ends both refresh states of the current table.
    virtual void headerRereshing();
    virtual void footerRereshing();
    // Ends the pull-down and pull-up refresh state of every table.
    void refreshingEnd();
    // Called after every page change (with 0); the base's does nothing.
    virtual void requestNews(long long value);

    // The bar: another title was tapped; the pages scroll there, animated.
    bool segmentButChangWithIndex(long long index) override;
    // The bar: the selected title was tapped again; nothing happens.
    bool segmentSelectedCurrentButWithIndex(long long index) override;

    // The slider and the strip follow the paged area.
    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    // A swipe of the pages settled: its page becomes the segment.
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    // Table answers that show nothing.
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    // Hides the tab bar, animated; currentShowButton becomes 3 when no one has set it.
    void viewWillAppear(bool animated) override;

    // The table of a segment, or nullptr for an index no table has.
    platform::TableView* tableAt(long long index) const;
    // Under a swipe-back navigation: the back swipe pops only from the first page; further in, a
    // swipe turns the pages. For viewDidAppear.
    void swipeBackFromTheFirstPageOnly();

private:
    // Ends both refresh states of one table.
    static void endRefreshing(platform::TableView& table);
    // Buttons visible at once while the pages move: the smaller of the title count and
    // currentShowButton.
    long long visibleButtons() const;

    long long currentShowButton_ = 0;
    std::vector<std::shared_ptr<Record>> datasArray_;
    std::vector<std::string> buttonTitleArray_;
    long long currentIndex_ = 0;
    std::shared_ptr<platform::ScrollView> tableScrollview_;
    std::shared_ptr<RW_Segment_View> segmentView_;
    double totalCount_ = 0;
    std::vector<std::shared_ptr<platform::TableView>> tableArray_;
    std::vector<std::any> newsListArray_;
};

}  // namespace marlevo
