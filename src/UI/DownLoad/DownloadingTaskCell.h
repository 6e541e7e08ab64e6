#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"
#include "src/Core/Model/AppListDATAS.h"

namespace platform {
class Button;
class ImageView;
class Label;
class ProgressView;
struct Notification;
}  // namespace platform

namespace marlevo {

class DownLoadListOperation;
class DownloadingTaskCellDelegate;

// One package on the downloads screen: its icon, name, a state line, a progress bar, the action
// button whose meaning follows the row's state, and a small delete button.
//
// States (title of the action button, bar, what a tap does):
//   0 "下载"  hidden  queue the record: 2 when the queue takes it, else stays 0
//   1 "暂停"  shown   continue: 2
//   2 "暂停"  shown   pause: 3
//   3 "继续"  shown   continue: 2
//   4 "安装"  hidden  open the install link: stays 4
//   5 "等待"  shown   cancel: 0
//   6 "重试"  shown   queue the record again (it resumes from its partial file): 2 when taken
//   7 "安装完成" hidden  the button is disabled
// The queue's notice that the record was filed moves the row to 4, that its transfer failed to 6.
// Delete cancels the transfer and goes back to 0.
//
// The state and the progress belong to the record, not to the row object: the screen keeps one
// RowState per record and binds it with the record, so a reused row shows its new record as it is,
// and the progress of a transfer goes to its own record's state whichever row shows it (the row
// that shows the state now moves its bar).
class DownloadingTaskCell : public platform::TableViewCell {
public:
    // The row's states, numbered as in the table above.
    enum class DownloadState {
        Ready = 0,        // "下载"
        Started = 1,      // "暂停"
        Downloading = 2,  // "暂停"
        Paused = 3,       // "继续"
        Downloaded = 4,   // "安装"
        Waiting = 5,      // "等待"
        Failed = 6,       // "重试"
        Installed = 7,    // "安装完成"
    };

    struct RowState {
        DownloadState downloadState = DownloadState::Ready;
        double progress = 0;
        // The row that shows this state now, whose bar a transfer's progress moves.
        std::weak_ptr<DownloadingTaskCell> shownBy;
    };

    static constexpr double kRowHeight = 65;

    explicit DownloadingTaskCell(std::string reuseIdentifier);
    ~DownloadingTaskCell() override;

    // Shows the record at the path in its state. A row of the finished section shows "完成" on a
    // disabled button and has no queue.
    void bind(const std::shared_ptr<AppListDATAS>& record, platform::IndexPath indexPath,
              std::shared_ptr<RowState> state, std::shared_ptr<DownLoadListOperation> queue);
    void bindFinished(const std::shared_ptr<AppListDATAS>& record, platform::IndexPath indexPath);

    DownloadState downloadState() const { return rowState_->downloadState; }
    const std::shared_ptr<AppListDATAS>& cell_fileModel() const { return cell_fileModel_; }
    platform::IndexPath cellindexsPath() const { return cellindexsPath_; }
    const std::shared_ptr<DownLoadListOperation>& downLoadListOperation() const {
        return downLoadListOperation_;
    }
    const std::shared_ptr<DownLoadListOperation>& f_LoadListOperation() const { return f_LoadListOperation_; }
    const std::string& strURL() const { return strURL_; }
    void setDelegate(std::weak_ptr<DownloadingTaskCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // Shows the current state (title and bar), then takes the given one.
    void beatDownloadShowState(DownloadState state);
    void buttonSelected(platform::Button& sender);
    void pausebuttonSelected(platform::Button& sender);
    // Observes the queue's end notices (once per queue).
    void setRemoteFileOper(const std::shared_ptr<DownLoadListOperation>& queue);
    // Queues the record; whether the queue took it.
    bool getFileByModel();
    // The queue's progress callback for a record's state: it keeps the share of the file received
    // and moves the bar of the row that shows that state.
    static std::function<void(const platform::Value& info)> progressInfoBlock(
        const std::shared_ptr<RowState>& state);
    void remoteFileSucc(const platform::Notification& notification);
    void remoteFileFailed(const platform::Notification& notification);

    void prepareForReuse() override;
    void layoutSubviews() override;

    platform::Label& titleLabelInCell() { return *titleLabelInCell_; }
    platform::Label& downLoadingState() { return *downLoadingState_; }
    platform::ProgressView& downDingprogres() { return *downDingprogres_; }
    platform::Button& starOrStopBut() { return *starOrStopBut_; }
    platform::Button& pauseOneRequestBut() { return *pauseOneRequestBut_; }

private:
    void makeParts();
    void wireButtons();
    std::shared_ptr<DownLoadListOperation> queue() const;
    std::shared_ptr<DownloadingTaskCellDelegate> delegate() const { return delegate_.lock(); }

    std::shared_ptr<AppListDATAS> cell_fileModel_;
    platform::IndexPath cellindexsPath_;
    std::shared_ptr<RowState> rowState_;
    std::shared_ptr<DownLoadListOperation> downLoadListOperation_;
    std::shared_ptr<DownLoadListOperation> f_LoadListOperation_;
    std::string strURL_;
    std::weak_ptr<DownloadingTaskCellDelegate> delegate_;
    bool finishedRow_ = false;
    bool wired_ = false;

    std::shared_ptr<platform::ImageView> backwhiteImg_;
    std::shared_ptr<platform::ImageView> imageViewInCell_;
    std::shared_ptr<platform::Label> titleLabelInCell_;
    std::shared_ptr<platform::Label> downLoadingState_;
    std::shared_ptr<platform::ProgressView> downDingprogres_;
    std::shared_ptr<platform::Button> starOrStopBut_;
    std::shared_ptr<platform::Button> pauseOneRequestBut_;
};

}  // namespace marlevo
