#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/Core/Model/AppListDATAS.h"
#include "src/UI/Base/CommSegListController.h"
#include "src/UI/DownLoad/DownloadingTaskCell.h"
#include "src/UI/DownLoad/DownloadingTaskCellDelegate.h"

namespace marlevo {

class DownLoadListOperation;

// "我的下载": the packages in progress ("正在下载（N）", seven sample records to start with) and
// those finished ("下载完成（N）", the download queue's own finished list). Each row acts on the
// download queue; a finished transfer moves into the finished section, and a swipe-delete there
// removes the package, its stored row and its files (a row that offered to install it offers
// "下载" again). No menu opens it.
//
// The sample records are the run's own (DownLoadSamples), so a screen opened again, or shown again
// after another downloads screen, shows each record where the queue has it: queued (its bar
// following the transfer, "暂停", or "继续" when paused), failed ("重试"), filed ("安装"), or not
// ("下载").
class DownLoadViewController : public CommSegListController, public DownloadingTaskCellDelegate {
public:
    using RecordList = std::vector<std::shared_ptr<AppListDATAS>>;

    static constexpr char kTitle[] = "我的下载";
    static constexpr double kRowHeight = 65;
    static constexpr double kHeaderHeight = 30;

    DownLoadViewController();
    ~DownLoadViewController() override;

    const RecordList& tempFileList() const { return tempFileList_; }
    const RecordList& finishedList() const { return *finishedList_; }
    // The table of the one segment.
    platform::TableView* table() const { return tableAt(0); }

    // Fills the in-progress list with the sample records and reloads.
    void loadDataSource();
    // Takes the finished list from the queue (that very list) and the in-progress one from its
    // Temp folder, and reloads.
    void reloadDowndingArr();

    int numberOfSectionsInTableView(platform::TableView& tableView) override;
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView,
                                                           int section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
    bool canEditRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
    void commitEditingStyle(platform::TableView& tableView, platform::TableViewCellEditingStyle style,
                            platform::IndexPath indexPath) override;

    void starOrStopButClected(long long tag) override;

    void backBtnAction(platform::Button& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<DownloadingTaskCell::RowState> stateOf(const std::shared_ptr<AppListDATAS>& record);
    void takeQueueState(const std::shared_ptr<AppListDATAS>& record,
                        const std::shared_ptr<DownloadingTaskCell::RowState>& state);
    void showDownloadWhereNothingIsListed(platform::TableView& tableView);
    // The queue's notices: the record's row state follows, and a filed package joins the finished
    // section.
    void transferEnded(const platform::Notification& notification);
    std::string pageLabel() const;

    RecordList tempFileList_;
    std::shared_ptr<RecordList> finishedList_;
    std::map<const AppListDATAS*, std::shared_ptr<DownloadingTaskCell::RowState>> rowStates_;
};

}  // namespace marlevo
