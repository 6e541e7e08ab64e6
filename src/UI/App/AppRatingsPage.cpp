/*
 * Drives the ratings page's comment table. build makes the table with this page as its delegate
 * and data source. It calls shared_from_this, so the page must already be owned by a shared_ptr.
 * load fetches the comments and passes them to setComments, which stores them and reloads the
 * table. The row count, cells and heights are then all read from comments_. generation_ lets only
 * the newest load's reply change what is shown.
 */
#include "src/UI/App/AppRatingsPage.h"

#include "platform/foundation/BindWeak.h"
#include "src/Core/Model/CommentListDATAS.h"
#include "src/Core/Model/CommentListModel.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/App/AppCommentTableViewCell.h"
#include "src/UI/App/AppRatingStatsView.h"
#include "src/UI/Base/ServerCall.h"

namespace marlevo {

void AppRatingsPage::build(platform::Rect frame) {
    tableView_ = platform::View::make<platform::TableView>(frame, platform::TableViewStyle::Plain);
    // Throws std::bad_weak_ptr if no shared_ptr owns the page yet.
    auto self = shared_from_this();
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    tableView_->setBounces(false);
    tableView_->setScrollEnabled(false);
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    statsView_ = AppRatingStatsView::create();
    // The statistics view becomes the header, so it scrolls with the rows.
    tableView_->setTableHeaderView(statsView_);
    tableView_->reloadData();
}

void AppRatingsPage::setComments(std::vector<std::shared_ptr<CommentListDATAS>> comments) {
    comments_ = std::move(comments);
    // Comments set before build are kept and shown once the table exists.
    if (tableView_) {
        tableView_->reloadData();
    }
}

void AppRatingsPage::load(const std::string& appId, std::function<void()> shown) {
    // Each call takes a new number. For example, if loads 1 and 2 are both sent and reply 1
    // arrives after load 2 was made, 1 != 2, so that reply is dropped.
    const std::uint64_t generation = ++generation_;
    ServerCall::sendJudged<CommentListModel>(
        OperationId::KVR3103, {{protocol::kFieldObjId, appId}}, FailurePolicy::Silent, FailureReport::ByRow,
        platform::bindWeak(
            this, [generation, shown = std::move(shown)](AppRatingsPage& page, const ReplyOutcome& outcome) {
                const auto comments = outcome.record<CommentListModel>();
                // A reply with no comment list also returns here, so the shown comments stay, and
                // shown is not run.
                if (generation != page.generation_ || !comments) {
                    return;
                }
                page.setComments(comments->dATAS());
                if (shown) {
                    shown();
                }
            }));
}

int AppRatingsPage::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(comments_.size());
}

std::shared_ptr<platform::TableViewCell> AppRatingsPage::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    auto cell = tableView.dequeueCell<AppCommentTableViewCell>(AppCommentTableViewCell::kReuseIdentifier);
    if (!cell) {
        cell = AppCommentTableViewCell::create();
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row beyond comments_ returns the dequeued or new cell without filling it.
    if (row < comments_.size()) {
        cell->setCellContentWithData(*comments_[row]);
    }
    return cell;
}

std::optional<double> AppRatingsPage::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                              platform::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A comment without content, or a row out of range, is measured as empty text.
    const std::string text = row < comments_.size() ? comments_[row]->cONTENT().value_or("") : "";
    return AppCommentTableViewCell::cellHeightWith(text);
}

std::optional<double> AppRatingsPage::heightForHeaderInSection(platform::TableView& /*tableView*/,
                                                               int /*section*/) {
    return 0;
}

void AppRatingsPage::didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) {
    // Selection is cleared at once; touching a row has no other effect.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace marlevo
