/*
 * Builds one row of the downloads table and turns its two buttons into calls on the download
 * queue. A row is bound either as an in-progress row with a shared RowState, or as a finished row
 * with a state of its own. Progress reaches the row through a block that holds the state weakly,
 * and the state names the row currently showing it, so a reused cell never shows another record's
 * progress. Queue notices are matched against the bound record by address before they change the
 * state, and the screen hears of each change through the delegate.
 */
#include "src/UI/DownLoad/DownloadingTaskCell.h"

#include <array>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ProgressView.h"
#include "src/Core/Download/DownLoadListOperation.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/DownLoad/DownloadingTaskCellDelegate.h"

namespace marlevo {

namespace {

using platform::Rect;

constexpr char kCellBackground[] = "#F3F3F3";
constexpr char kTitleColour[] = "141414";
constexpr char kStateColour[] = "74787b";
constexpr char kIconImage[] = "icon-80";
constexpr char kButtonImage[] = "xiazai_btn";
constexpr char kButtonPressedImage[] = "xiazai_btnselect";
constexpr char kDeleteImage[] = "del.png";
constexpr char kTitlePlaceholder[] = "Pellaris";
constexpr char kStateText[] = "下载中";
constexpr char kFinishedTitle[] = "完成";
constexpr char kFailedTitle[] = "失败";
constexpr char kFailureLog[] = "下载失败 ";
constexpr double kButtonCaps = 20;
// The icon sits at x 15 and is 42 wide, so it ends at 57, and the text column starts 13 points
// later, at 70.
constexpr double kIconRight = 15 + 42;
constexpr double kTextLeft = kIconRight + 13;

struct StateLook {
    const char* title;
    bool showsBar;
};

// Titles and bars of states 0 to 7.
constexpr std::array<StateLook, 8> kStates{{
    {"下载", false},
    {"暂停", true},
    {"暂停", true},
    {"继续", true},
    {"安装", false},
    {"等待", true},
    {"重试", true},
    {"安装完成", false},
}};

const StateLook& lookOf(DownloadingTaskCell::DownloadState state) {
    return kStates[static_cast<std::size_t>(state)];
}

// A missing URL or file name shows as an empty string.
std::string textOr(const std::optional<std::string>& text) {
    return text.value_or(std::string());
}

}  // namespace

DownloadingTaskCell::DownloadingTaskCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      rowState_(std::make_shared<RowState>()) {
    setBackgroundColor(colorWithHexString(kCellBackground));
    makeParts();
}

DownloadingTaskCell::~DownloadingTaskCell() {
    // Targets and observers are removed on destruction, so no button or notice calls back into a
    // freed cell.
    starOrStopBut_->removeTarget(this);
    pauseOneRequestBut_->removeTarget(this);
    if (platform::AppEnvironment::exists()) {
        platform::AppEnvironment::current().notificationCenter().removeObserver(this);
    }
}

void DownloadingTaskCell::makeParts() {
    // The white backing takes its width from the frame at construction; layoutSubviews sets the
    // width again from the real bounds.
    backwhiteImg_ = platform::View::make<platform::ImageView>(Rect(8, 5, frame().width() - 16, 56));
    backwhiteImg_->setBackgroundColor(platform::Color::white());

    imageViewInCell_ = platform::View::make<platform::ImageView>(Rect(15, 12, 42, 42));
    imageViewInCell_->setBackgroundColor(platform::Color::fromBytes(255, 255, 0));
    imageViewInCell_->setImageNamed(kIconImage);

    titleLabelInCell_ = platform::View::make<platform::Label>(Rect(kTextLeft, 12, 140, 20));
    titleLabelInCell_->setTextAlignment(platform::TextAlignment::Left);
    titleLabelInCell_->setTextColor(colorWithHexString(kTitleColour));
    titleLabelInCell_->setFont(platform::Font::systemFont(15));
    titleLabelInCell_->setText(kTitlePlaceholder);

    downLoadingState_ = platform::View::make<platform::Label>(Rect(kTextLeft, 12 + 20, 80, 20));
    downLoadingState_->setTextAlignment(platform::TextAlignment::Left);
    downLoadingState_->setTextColor(colorWithHexString(kStateColour));
    downLoadingState_->setFont(platform::Font::systemFont(12));
    downLoadingState_->setText(kStateText);

    downDingprogres_ = platform::View::make<platform::ProgressView>(Rect(kTextLeft, 12 + 20 + 20, 130, 5));
    downDingprogres_->setHidden(true);
    downDingprogres_->setScale(1, 2);
    downDingprogres_->setProgressTintColor(colorWithHexString(kTitleColour));
    downDingprogres_->setTrackTintColor(colorWithHexString(kStateColour));

    starOrStopBut_ = platform::View::make<platform::Button>(Rect(250, 20, 56, 26));
    starOrStopBut_->setBackgroundColor(platform::Color::clear());
    // A 20-point cap on every side stretches only the middle of the button image, so its corners
    // keep their shape at 56 by 26.
    const platform::EdgeInsets caps{kButtonCaps, kButtonCaps, kButtonCaps, kButtonCaps};
    if (auto image = platform::Picture::named(kButtonImage)) {
        starOrStopBut_->setBackgroundImage(image->stretchable(caps), platform::ControlStateNormal);
    }
    if (auto image = platform::Picture::named(kButtonPressedImage)) {
        starOrStopBut_->setBackgroundImage(image->stretchable(caps), platform::ControlStateHighlighted);
    }
    starOrStopBut_->setTitle(lookOf(DownloadState::Ready).title, platform::ControlStateNormal);
    starOrStopBut_->setTitle(kFailedTitle, platform::ControlStateSelected);
    starOrStopBut_->titleLabel().setFont(platform::Font::systemFont(14));
    starOrStopBut_->setTitleColor(platform::Color::white(), platform::ControlStateNormal);

    pauseOneRequestBut_ = platform::View::make<platform::Button>(Rect(200, 20, 45, 30));
    pauseOneRequestBut_->setBackgroundColor(platform::Color::clear());
    pauseOneRequestBut_->setImage(std::string_view(kDeleteImage), platform::ControlStateNormal);

    for (const auto& part : std::initializer_list<std::shared_ptr<platform::View>>{
             backwhiteImg_, imageViewInCell_, titleLabelInCell_, downLoadingState_, downDingprogres_,
             starOrStopBut_, pauseOneRequestBut_}) {
        contentView()->addSubview(part);
    }
}

// The buttons call back weakly, so they are wired once the row is owned by a shared_ptr.
void DownloadingTaskCell::wireButtons() {
    // Binds happen on every reuse of the cell; without this guard, each bind would add another
    // target, and one tap would act more than once.
    if (wired_) {
        return;
    }
    wired_ = true;
    starOrStopBut_->addTarget(
        this,
        platform::bindWeak(this,
                           [](DownloadingTaskCell& self, platform::Control& sender) {
                               self.buttonSelected(static_cast<platform::Button&>(sender));
                           }),
        platform::ControlEventTouchUpInside);
    pauseOneRequestBut_->addTarget(
        this,
        platform::bindWeak(this,
                           [](DownloadingTaskCell& self, platform::Control& sender) {
                               self.pausebuttonSelected(static_cast<platform::Button&>(sender));
                           }),
        platform::ControlEventTouchUpInside);
}

void DownloadingTaskCell::bind(const std::shared_ptr<AppListDATAS>& record, platform::IndexPath indexPath,
                               std::shared_ptr<RowState> state,
                               std::shared_ptr<DownLoadListOperation> queue) {
    wireButtons();
    finishedRow_ = false;
    cell_fileModel_ = record;
    cellindexsPath_ = indexPath;
    // A null state gets a fresh one. Setting shownBy points progress updates for this state at
    // this cell; a cell that showed the state before stops matching the check in
    // progressInfoBlock.
    rowState_ = state ? std::move(state) : std::make_shared<RowState>();
    rowState_->shownBy = platform::weakSelf(this);
    downLoadListOperation_ = std::move(queue);
    strURL_ = record ? textOr(record->uRL()) : std::string();
    titleLabelInCell_->setText(record ? textOr(record->fILENAME()) : std::string());
    // Both buttons carry the row index, which the delegate receives back as the tag.
    starOrStopBut_->setTag(indexPath.row);
    pauseOneRequestBut_->setTag(indexPath.row);
    // The button stays enabled in every state except Installed.
    starOrStopBut_->setEnabled(rowState_->downloadState != DownloadState::Installed);
    starOrStopBut_->setSelected(false);
    // The bar is set from the shared state first, so a reused cell shows this record's progress
    // and not the last one's.
    downDingprogres_->setProgress(rowState_->progress);
    beatDownloadShowState(rowState_->downloadState);
}

void DownloadingTaskCell::bindFinished(const std::shared_ptr<AppListDATAS>& record,
                                       platform::IndexPath indexPath) {
    wireButtons();
    finishedRow_ = true;
    cell_fileModel_ = record;
    cellindexsPath_ = indexPath;
    // A detached fresh state means progress blocks for the record's in-progress state no longer
    // match this cell, so they leave its bar alone.
    rowState_ = std::make_shared<RowState>();
    downLoadListOperation_.reset();
    strURL_ = record ? textOr(record->uRL()) : std::string();
    titleLabelInCell_->setText(record ? textOr(record->fILENAME()) : std::string());
    starOrStopBut_->setTag(indexPath.row);
    pauseOneRequestBut_->setTag(indexPath.row);
    starOrStopBut_->setSelected(false);
    starOrStopBut_->setTitle(kFinishedTitle, platform::ControlStateNormal);
    starOrStopBut_->setEnabled(false);
    downDingprogres_->setHidden(true);
}

void DownloadingTaskCell::beatDownloadShowState(DownloadState state) {
    // The look is read from the row state, which every caller has already set to the state it
    // passes, so title and bar follow the new state.
    const StateLook& current = lookOf(rowState_->downloadState);
    starOrStopBut_->setTitle(current.title, platform::ControlStateNormal);
    downDingprogres_->setHidden(!current.showsBar);
    rowState_->downloadState = state;
}

std::shared_ptr<DownLoadListOperation> DownloadingTaskCell::queue() const {
    // The queue this cell subscribed to through setRemoteFileOper is preferred over the one handed
    // in by bind.
    return f_LoadListOperation_ ? f_LoadListOperation_ : downLoadListOperation_;
}

void DownloadingTaskCell::buttonSelected(platform::Button& sender) {
    if (finishedRow_ || !cell_fileModel_) {
        return;
    }
    const auto queue = this->queue();
    // The state is changed by reference, so each case writes straight into the shared RowState.
    DownloadState& state = rowState_->downloadState;
    switch (state) {
        case DownloadState::Ready:
            setRemoteFileOper(downLoadListOperation_);
            // The state moves to Downloading only when the queue accepts the download; on refusal
            // the row stays where it was and is redrawn as such.
            if (getFileByModel()) {
                state = DownloadState::Downloading;
            }
            break;
        case DownloadState::Started:
        case DownloadState::Paused:
            if (queue) {
                queue->continueRequest(cell_fileModel_);
            }
            state = DownloadState::Downloading;
            break;
        case DownloadState::Downloading:
            if (queue) {
                queue->pauseOneRequest(cell_fileModel_);
            }
            state = DownloadState::Paused;
            break;
        case DownloadState::Downloaded:
            if (queue) {
                queue->insertApp(cell_fileModel_);
            }
            break;
        case DownloadState::Waiting:
            if (queue) {
                queue->canelOneRequest(cell_fileModel_);
            }
            // A waiting transfer is cancelled, and the row goes back to Ready.
            state = DownloadState::Ready;
            break;
        case DownloadState::Failed:
            setRemoteFileOper(downLoadListOperation_);
            if (getFileByModel()) {
                state = DownloadState::Downloading;
            }
            break;
        case DownloadState::Installed:
            // An installed row does nothing and does not tell the delegate.
            return;
    }
    beatDownloadShowState(state);
    if (auto delegate = this->delegate()) {
        // The delegate hears of the tap after the queue call and the redraw, with the button's tag
        // as the row.
        delegate->starOrStopButClected(sender.tag());
    }
}

void DownloadingTaskCell::pausebuttonSelected(platform::Button&) {
    if (finishedRow_ || !cell_fileModel_) {
        return;
    }
    if (auto queue = this->queue()) {
        queue->canelOneRequest(cell_fileModel_);
    }
    rowState_->downloadState = DownloadState::Ready;
    rowState_->progress = 0;
    downDingprogres_->setProgress(0);
    beatDownloadShowState(DownloadState::Ready);
}

void DownloadingTaskCell::setRemoteFileOper(const std::shared_ptr<DownLoadListOperation>& queue) {
    // Asking again for the same queue does nothing, so the cell never subscribes to the same
    // notices twice.
    if (queue == f_LoadListOperation_) {
        return;
    }
    auto& center = platform::AppEnvironment::current().notificationCenter();
    if (f_LoadListOperation_) {
        // All of this cell's observers are dropped before it subscribes to the new queue, so
        // notices from the old queue stop reaching the cell.
        center.removeObserver(this);
    }
    f_LoadListOperation_ = queue;
    if (!queue) {
        return;
    }
    center.addObserver(
        DownLoadListOperation::kSuccNotification, nullptr,
        platform::bindWeak(
            this, [](DownloadingTaskCell& self, const platform::Notification& n) { self.remoteFileSucc(n); }),
        this);
    center.addObserver(
        DownLoadListOperation::kFailedNotification, nullptr,
        platform::bindWeak(this, [](DownloadingTaskCell& self,
                                    const platform::Notification& n) { self.remoteFileFailed(n); }),
        this);
}

bool DownloadingTaskCell::getFileByModel() {
    if (!f_LoadListOperation_ || !cell_fileModel_) {
        return false;
    }
    // shownBy is set again before the download starts, so the first progress report reaches this
    // cell's bar.
    rowState_->shownBy = platform::weakSelf(this);
    // The result is whatever downloadWithUrl reports, and the caller changes the state only when
    // it is true.
    return f_LoadListOperation_->downloadWithUrl(cell_fileModel_, progressInfoBlock(rowState_));
}

std::function<void(const platform::Value& info)> DownloadingTaskCell::progressInfoBlock(
    const std::shared_ptr<RowState>& state) {
    std::weak_ptr<RowState> weakState = state;
    return [weakState](const platform::Value& info) {
        const double total = static_cast<float>(info[DownLoadListOperation::kTotal].doubleValue());
        // A total of zero, a negative total, or a NaN total is skipped, since !(total > 0) is true
        // for each.
        if (!(total > 0)) {
            return;  // the size is not known yet: the bar stays as it is
        }
        const double read = static_cast<float>(info[DownLoadListOperation::kTotalRead].doubleValue());
        const auto kept = weakState.lock();
        if (!kept) {
            return;
        }
        // For example, 50 read of 200 gives progress 0.25. The state keeps the value even when no
        // row shows it, so a later bind puts the bar there.
        kept->progress = read / total;
        // The row that showed the state may show another record by now.
        auto shown = kept->shownBy.lock();
        if (shown && shown->rowState_ == kept) {
            shown->downDingprogres_->setProgress(kept->progress, false);
        }
    };
}

void DownloadingTaskCell::remoteFileSucc(const platform::Notification& notification) {
    // Notices for other records, for a finished row, or for an unbound cell are ignored; matching
    // is by record address.
    if (finishedRow_ || !cell_fileModel_ || notification.object != cell_fileModel_.get()) {
        return;
    }
    rowState_->downloadState = DownloadState::Downloaded;
    beatDownloadShowState(DownloadState::Downloaded);
    if (auto delegate = this->delegate()) {
        // The delegate is told the row the cell was bound at.
        delegate->successDownLoad(cellindexsPath_.row);
    }
}

void DownloadingTaskCell::remoteFileFailed(const platform::Notification& notification) {
    if (finishedRow_ || !cell_fileModel_ || notification.object != cell_fileModel_.get()) {
        return;
    }
    // Failures for this record are logged with its URL even when the state check below then
    // ignores them.
    platform::Log::info(kFailureLog + strURL_);
    // Only a transfer under way fails; a row sent back to "下载" by delete stays there.
    if (rowState_->downloadState != DownloadState::Downloading &&
        rowState_->downloadState != DownloadState::Paused) {
        return;
    }
    rowState_->downloadState = DownloadState::Failed;
    beatDownloadShowState(DownloadState::Failed);
    if (auto delegate = this->delegate()) {
        delegate->filedDownLoad(cellindexsPath_.row);
    }
}

void DownloadingTaskCell::prepareForReuse() {
    // A reused cell goes back to the Ready title before it is bound again, since bindFinished sets
    // the normal title to "完成".
    starOrStopBut_->setTitle(lookOf(DownloadState::Ready).title, platform::ControlStateNormal);
    TableViewCell::prepareForReuse();
}

void DownloadingTaskCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // The width comes from the bounds at layout time, leaving 8 points on each side.
    backwhiteImg_->setFrame(Rect(8, 5, bounds().width() - 16, 56));
}

}  // namespace marlevo
