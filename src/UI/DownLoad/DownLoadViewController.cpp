/*
 * Drives the two-section downloads table. The in-progress rows come from the run's sample records,
 * and the finished rows come from the download queue's own shared list. Each in-progress record
 * has a RowState kept in rowStates_ and keyed by the record's address. That state is filled from
 * the queue's view of the record (queued, failed or filed) when first asked for, again each time
 * the screen appears, and again when the queue posts a transfer's end. Cells bind to those states,
 * so progress callbacks reach whichever row currently shows the record.
 */
#include "src/UI/DownLoad/DownLoadViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringFormat.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewHeaderFooterView.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "src/UI/DownLoad/DownLoadSamples.h"

namespace marlevo {

namespace {

constexpr char kBackground[] = "#F3F3F3";
constexpr char kInProgressHeader[] = "正在下载（%lu）";
constexpr char kFinishedHeader[] = "下载完成（%lu）";
constexpr char kPageLabel[] = "个人收藏-[%@]";
constexpr int kFirstFullScreenMajorVersion = 7;
constexpr double kNavigationBarHeight = 64;
constexpr double kOldNavigationBarHeight = 44;

// A section header's "%lu" filled with the count (a number place, not an object one).
std::string withCount(std::string_view pattern, std::size_t count) {
    static constexpr std::string_view kCountPlace = "%lu";
    std::string text(pattern);
    if (const std::size_t at = text.find(kCountPlace); at != std::string::npos) {
        text.replace(at, kCountPlace.size(), std::to_string(count));
    }
    return text;
}

}  // namespace

// The finished list starts as an empty list of its own, so row counts are valid before the view
// loads; viewDidLoad later points it at the queue's list.
DownLoadViewController::DownLoadViewController() : finishedList_(std::make_shared<RecordList>()) {}

DownLoadViewController::~DownLoadViewController() {
    // The app environment may already be gone during teardown, so observers are removed only while
    // it still exists.
    if (platform::AppEnvironment::exists()) {
        platform::AppEnvironment::current().notificationCenter().removeObserver(this);
    }
}

void DownLoadViewController::viewDidLoad() {
    CommSegListController::viewDidLoad();
    setTitle(kTitle);
    buttonTitleArray().push_back(kTitle);
    view()->setBackgroundColor(colorWithHexString(kBackground));
    // The in-progress list is cleared before loadDataSource appends to it; without this, a second
    // load would list the samples twice.
    tempFileList_.clear();
    finishedList_ = std::make_shared<RecordList>();
    segmentView()->setCurrentIndex(currentIndex());
    segmentView()->setButtonTitleArray(buttonTitleArray());

    const auto& device = platform::AppEnvironment::current().device();
    // Systems older than major version 7 use a 44-point bar and newer ones a 64-point bar. For
    // example, a 667-point view on a newer system gives a 603-point table area.
    const double barHeight = device.systemMajorVersion() < kFirstFullScreenMajorVersion
                                 ? kOldNavigationBarHeight
                                 : kNavigationBarHeight;
    tableScrollview()->setFrame(
        platform::Rect(0, 0, device.screenWidth, view()->frame().height() - barHeight));
    tableScrollview()->setBackgroundColor(platform::Color::clear());
    greatTableView(buttonTitleArray());
    view()->addSubview(tableScrollview());
    addBackNavItem();

    // The finished section shows the queue's own list; a transfer's end updates the rows.
    auto& center = platform::AppEnvironment::current().notificationCenter();
    // Success and failure notices both go to transferEnded. The handler is bound weakly, so a
    // notice that arrives after the screen is gone does nothing.
    center.addObserver(
        DownLoadListOperation::kSuccNotification, nullptr,
        platform::bindWeak(this, [](DownLoadViewController& self,
                                    const platform::Notification& n) { self.transferEnded(n); }),
        this);
    center.addObserver(
        DownLoadListOperation::kFailedNotification, nullptr,
        platform::bindWeak(this, [](DownLoadViewController& self,
                                    const platform::Notification& n) { self.transferEnded(n); }),
        this);
    // This shares the queue's very list object rather than copying it, so entries the queue files
    // show up on the next reload. commitEditingStyle relies on this identity.
    finishedList_ = DownLoadListOperation::downLoadListOperation()->finishedlist();
    loadDataSource();
}

// Each time the screen shows (again after another downloads screen on top, which drove the same
// queue and took its transfers' progress), every row takes up its record where the queue has it
// now, and the bars of this screen follow the transfers.
void DownLoadViewController::viewWillAppear(bool animated) {
    CommSegListController::viewWillAppear(animated);
    for (const auto& record : tempFileList_) {
        // A record seen for the first time gets a fresh state here. Existing states are reused, so
        // cells already bound to them keep working.
        auto& state = rowStates_[record.get()];
        if (!state) {
            state = std::make_shared<DownloadingTaskCell::RowState>();
        }
        takeQueueState(record, state);
    }
    if (auto* table = this->table()) {
        table->reloadData();
    }
}

void DownLoadViewController::viewDidAppear(bool animated) {
    CommSegListController::viewDidAppear(animated);
    platform::Analytics::shared().beginLogPageView(pageLabel());
}

void DownLoadViewController::viewDidDisappear(bool animated) {
    CommSegListController::viewDidDisappear(animated);
    platform::Analytics::shared().endLogPageView(pageLabel());
}

std::string DownLoadViewController::pageLabel() const {
    return platform::StringFormat::filled(kPageLabel, {className()});
}

void DownLoadViewController::backBtnAction(platform::Button&) {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void DownLoadViewController::loadDataSource() {
    const auto& samples = DownLoadSamples::records();
    // The samples are appended, not assigned, and the record pointers are shared with
    // DownLoadSamples; a transfer is known by its record, so identity matters here.
    tempFileList_.insert(tempFileList_.end(), samples.begin(), samples.end());
    if (auto* table = this->table()) {
        table->reloadData();
    }
}

void DownLoadViewController::reloadDowndingArr() {
    auto queue = DownLoadListOperation::downLoadListOperation();
    finishedList_ = queue->finishedlist();
    tempFileList_ = queue->getTempFiles();
    if (auto* table = this->table()) {
        table->reloadData();
    }
}

std::shared_ptr<DownloadingTaskCell::RowState> DownLoadViewController::stateOf(
    const std::shared_ptr<AppListDATAS>& record) {
    // The state is created and filled from the queue only on first use. Later calls return the
    // same object unchanged; viewWillAppear and transferEnded are the ones that refresh it.
    auto& state = rowStates_[record.get()];
    if (!state) {
        state = std::make_shared<DownloadingTaskCell::RowState>();
        takeQueueState(record, state);
    }
    return state;
}

// A record may have been queued by a screen before this one, or have ended meanwhile: its row
// shows it where the queue has it (queued, its bar following the transfer from here; failed, its
// bar where the transfer stopped; filed; or none of these).
void DownLoadViewController::takeQueueState(const std::shared_ptr<AppListDATAS>& record,
                                            const std::shared_ptr<DownloadingTaskCell::RowState>& state) {
    using DownloadState = DownloadingTaskCell::DownloadState;
    auto queue = DownLoadListOperation::downLoadListOperation();
    // The state is reset first, so a record the queue knows nothing of ends as Ready with an empty
    // bar.
    state->downloadState = DownloadState::Ready;
    state->progress = 0;
    if (const auto* entry = queue->queuedEntry(record)) {
        state->downloadState =
            entry->HTTPRequest->isPaused() ? DownloadState::Paused : DownloadState::Downloading;
        // The progress block holds the state weakly. Once the transfer's callbacks go through it,
        // the bar of whichever row shows this state moves with the transfer.
        queue->followProgress(record, DownloadingTaskCell::progressInfoBlock(state));
    } else if (const auto* failure = queue->failureOf(record)) {
        state->downloadState = DownloadState::Failed;
        if (failure->last) {
            // The last progress report is replayed once, so the bar stops where the transfer
            // stopped. Without a report, the bar stays at 0.
            DownloadingTaskCell::progressInfoBlock(state)(*failure->last);
        }
    } else if (std::ranges::find(*queue->finishedlist(), record) != queue->finishedlist()->end()) {
        state->downloadState = DownloadState::Downloaded;
    }
}

void DownLoadViewController::transferEnded(const platform::Notification& notification) {
    for (const auto& record : tempFileList_) {
        // Records are matched by address against the notice's object. The loop does not stop at
        // the first match, so every row holding that record is refreshed.
        if (record.get() != notification.object) {
            continue;
        }
        // Filed, failed, or cancelled (here or on another downloads screen) as the queue has it.
        takeQueueState(record, stateOf(record));
    }
    // The whole table is reloaded so the finished section's header and row count pick up an entry
    // the queue has just added to the shared list.
    if (auto* table = this->table()) {
        table->reloadData();
    }
}

int DownLoadViewController::numberOfSectionsInTableView(platform::TableView&) {
    return 2;
}

int DownLoadViewController::numberOfRowsInSection(platform::TableView&, int section) {
    return static_cast<int>(section == 0 ? tempFileList_.size() : finishedList_->size());
}

std::shared_ptr<platform::TableViewCell> DownLoadViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    auto cell = tableView.dequeueCell<DownloadingTaskCell>(kCellIdentifier);
    if (!cell) {
        cell = platform::View::make<DownloadingTaskCell>(kCellIdentifier);
        // Only a newly made cell gets its delegate set; a dequeued cell keeps the delegate it was
        // given when it was made. The screen is held weakly, so a cell never keeps it alive.
        cell->setDelegate(std::weak_ptr<DownloadingTaskCellDelegate>(platform::weakSelf(this)));
    }
    const RecordList& list = indexPath.section == 0 ? tempFileList_ : *finishedList_;
    // An out-of-range row gets the cell back unbound rather than indexing past the list.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(list.size())) {
        return cell;
    }
    const auto& record = list[static_cast<std::size_t>(indexPath.row)];
    if (indexPath.section == 0) {
        // In-progress rows share the screen's per-record state with the cell. Finished rows get no
        // state and no queue.
        cell->bind(record, indexPath, stateOf(record), DownLoadListOperation::downLoadListOperation());
    } else {
        cell->bindFinished(record, indexPath);
    }
    return cell;
}

std::optional<double> DownLoadViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                      platform::IndexPath) {
    return kRowHeight;
}

std::optional<double> DownLoadViewController::heightForHeaderInSection(platform::TableView&, int) {
    return kHeaderHeight;
}

std::shared_ptr<platform::View> DownLoadViewController::viewForHeaderInSection(platform::TableView&,
                                                                               int section) {
    // Each header counts its own section. For example, 7 in-progress rows give "正在下载（7）".
    const std::size_t count = section == 0 ? tempFileList_.size() : finishedList_->size();
    const char* pattern = section == 0 ? kInProgressHeader : kFinishedHeader;
    auto header = platform::View::make<platform::TableViewHeaderFooterView>(withCount(pattern, count));
    return header;
}

void DownLoadViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                     platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

bool DownLoadViewController::canEditRowAtIndexPath(platform::TableView&, platform::IndexPath indexPath) {
    // Only finished rows can be swiped to delete; in-progress rows are managed through their
    // buttons.
    return indexPath.section == 1;
}

void DownLoadViewController::commitEditingStyle(platform::TableView& tableView,
                                                platform::TableViewCellEditingStyle style,
                                                platform::IndexPath indexPath) {
    // Only a delete of an existing finished row goes on. Any other style, section or index is
    // ignored.
    if (style != platform::TableViewCellEditingStyle::Delete || indexPath.section != 1 || indexPath.row < 0 ||
        indexPath.row >= static_cast<int>(finishedList_->size())) {
        return;
    }
    // The record is copied rather than referenced, because removing it from the list would leave a
    // reference dangling.
    const auto record = (*finishedList_)[static_cast<std::size_t>(indexPath.row)];
    auto queue = DownLoadListOperation::downLoadListOperation();
    // When the list is the queue's own, the queue removes the entry along with its files. The
    // local erase runs when the list is some other object or the queue declines, so in either case
    // the row is gone before deleteRowsAtIndexPaths checks the new count.
    if (finishedList_ != queue->finishedlist() || !queue->removeFinishedFile(record)) {
        std::erase(*finishedList_, record);
    }
    tableView.deleteRowsAtIndexPaths({indexPath}, platform::TableViewRowAnimation::Automatic);
    // Runs after the delete, so it sees the finished list without the removed package.
    showDownloadWhereNothingIsListed(tableView);
}

// A row that offers to install a package no longer listed (deleted, or listed under the row that
// fetched it again and then deleted) has nothing to install: it offers "下载" again.
void DownLoadViewController::showDownloadWhereNothingIsListed(platform::TableView& tableView) {
    std::vector<platform::IndexPath> changed;
    for (std::size_t row = 0; row < tempFileList_.size(); ++row) {
        const auto found = rowStates_.find(tempFileList_[row].get());
        if (found == rowStates_.end() ||
            found->second->downloadState != DownloadingTaskCell::DownloadState::Downloaded) {
            continue;
        }
        const std::optional<std::string> package = tempFileList_[row]->targetPath();
        const bool listed = std::ranges::any_of(*finishedList_, [&](const auto& finished) {
            // Packages are compared by target path, not by record, so a row still counts as listed
            // when a different record filed the same package. A row without a target path never
            // counts as listed.
            return package && finished->targetPath() == package;
        });
        if (!listed) {
            *found->second = DownloadingTaskCell::RowState{};
            changed.push_back({0, static_cast<int>(row)});
        }
    }
    if (!changed.empty()) {
        // Only the changed rows are reloaded, and without animation, so the delete animation still
        // running for the finished row is left alone.
        tableView.reloadRowsAtIndexPaths(changed, platform::TableViewRowAnimation::None);
    }
}

void DownLoadViewController::starOrStopButClected(long long tag) {
    // The tag is the row index set at bind time; a tag outside the current list is ignored.
    if (tag < 0 || tag >= static_cast<long long>(tempFileList_.size())) {
        return;
    }
    const auto& record = tempFileList_[static_cast<std::size_t>(tag)];
    // The record itself is flagged as about to download and not yet downloading.
    record->setWillDownloading(true);
    record->setIsDownloading(false);
}

}  // namespace marlevo
