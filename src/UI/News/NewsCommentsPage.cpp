/*
 * Loads an article's comments from the server ten at a time and shows them in a table, acting as
 * the table's data source and delegate. build makes the table and its load-more footer. load sends
 * KVR4107 with a start position taken from the rows already held, and loaded turns a current reply
 * into rows through showComments; every path through load and loaded ends the footer's loading.
 * generation_ ties each reply to the latest load of the first comments, so replies that a newer
 * refresh has overtaken are dropped. Row heights come from the same text measure the cell uses to
 * size its label.
 */
#include "src/UI/News/NewsCommentsPage.h"

#include "platform/foundation/BindWeak.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "src/Core/Model/NewsCommonDATAS.h"
#include "src/Core/Model/NewsCommonModel.h"
#include "src/Core/Net/ManagerHttpBase.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/News/NewsCommonTableViewCell.h"
#include "src/UI/News/NewsReplyField.h"

namespace marlevo {

namespace {

constexpr double kCommentsLayoutWidth = 320;
constexpr double kCommentsRowHeight = 77;
constexpr double kCommentsOneLine = 21;
constexpr double kCommentsHeaderHeight = 35;
constexpr double kCommentsHeaderAlpha = 0.8;
constexpr char kCommentsHeaderColour[] = "717171";
constexpr double kCommentsHeaderFontSize = 16;
constexpr char kCommentsHot[] = "热门评论";
constexpr char kCommentsPageSize[] = "10";

}  // namespace

void NewsCommentsPage::build(platform::Rect frame, std::shared_ptr<platform::View> header,
                             std::function<void()> loadMore) {
    tableView_ = platform::View::make<platform::TableView>(frame, platform::TableViewStyle::Plain);
    // shared_from_this needs the page to be owned by a std::shared_ptr before build runs; the
    // table gets weak references to it as data source and delegate.
    auto self = shared_from_this();
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    tableView_->setBackgroundColor(platform::Color::white());
    tableView_->setShowsVerticalScrollIndicator(false);
    tableView_->setTableHeaderView(std::move(header));
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    platform::RefreshFooter::attach(*tableView_, std::move(loadMore));
}

void NewsCommentsPage::showComments(const std::vector<std::shared_ptr<NewsCommonDATAS>>& comments,
                                    bool replacing) {
    // Replacing clears the held rows first; otherwise the new comments are appended, with no check
    // for duplicates.
    if (replacing) {
        comments_.clear();
    }
    for (const auto& comment : comments) {
        comments_.push_back(comment);
    }
    tableView_->reloadData();
}

void NewsCommentsPage::endLoadingMore() {
    // Does nothing before build, or when the table has no footer.
    if (tableView_) {
        if (auto* footer = platform::RefreshFooter::of(*tableView_)) {
            footer->endRefreshing();
        }
    }
}

void NewsCommentsPage::load(const std::string& articleId, bool fromStart,
                            std::weak_ptr<platform::View> messageView) {
    if (articleId.empty()) {
        endLoadingMore();
        return;
    }
    // The start is the number of comments held, unless this is a load of the first ones. With 20
    // shown, a load of more asks for up to 10 from 20; a refresh, or a load with an empty list,
    // asks from 0.
    const std::string start = fromStart || comments_.empty() ? "0" : std::to_string(comments_.size());
    if (fromStart) {
        // Only a load of the first comments advances the generation. A load of more captures the
        // current value, so a refresh started after it makes its reply stale.
        ++generation_;
    }
    const ManagerHttpBase::Operation sent = ManagerHttpBase::sharedManager().request(
        OperationId::KVR4107,
        {{protocol::kFieldObjId, articleId},
         {protocol::kFieldStartPos, start},
         {protocol::kFieldCount, kCommentsPageSize}},
        platform::bindWeak(this,
                           [fromStart, generation = generation_, messageView](
                               NewsCommentsPage& page, const ManagerHttpBase::Operation&,
                               const std::optional<platform::Value>& reply) {
                               page.loaded(fromStart, generation, reply, messageView);
                           }),
        platform::bindWeak(this, [](NewsCommentsPage& page, bool) { page.endLoadingMore(); }));
    // When request reports that nothing was sent, the footer's loading is ended here.
    if (!sent) {
        endLoadingMore();
    }
}

void NewsCommentsPage::loaded(bool fromStart, std::uint64_t generation,
                              const std::optional<platform::Value>& reply,
                              const std::weak_ptr<platform::View>& messageView) {
    // A stale generation, a missing reply or a reply that is not a dictionary changes no rows and
    // shows nothing; the footer still ends below.
    if (generation == generation_ && reply && reply->isDictionary()) {
        if (!ManagerHttpBase::isSuccessReply(reply)) {
            // A refusal shows its MSG text. messageView.lock() yields null once the view is gone,
            // and that null is what the HUD receives.
            HudPresenter::shared().showTextHUDWithMsg(NewsReplyField::text(*reply, protocol::kReplyMsg),
                                                      messageView.lock().get());
        } else {
            // A reply to a refresh replaces the rows; a reply to a load of more is appended.
            showComments(NewsCommonModel::modelObjectWithDictionary(*reply)->dATAS(), fromStart);
        }
    }
    endLoadingMore();
}

int NewsCommentsPage::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    return static_cast<int>(comments_.size());
}

std::shared_ptr<platform::TableViewCell> NewsCommentsPage::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    auto cell = tableView.dequeueCell<NewsCommonTableViewCell>(NewsCommonTableViewCell::kReuseIdentifier);
    if (!cell) {
        // A new cell is made when the table has none to reuse.
        cell = NewsCommonTableViewCell::create();
    }
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the held comments gets the cell as it came, without new data.
    if (row < comments_.size()) {
        cell->setContentData(*comments_[row]);
    }
    return cell;
}

std::optional<double> NewsCommentsPage::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                platform::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Text of at most one line (21) keeps the 77-high row; taller text adds its extra height. For
    // example, text 63 high gives 77 + 63 - 21 = 119. A row past the held comments gets the plain
    // height.
    if (row >= comments_.size()) {
        return kCommentsRowHeight;
    }
    const double height = NewsCommonTableViewCell::contentHeight(comments_[row]->cONTENT().value_or(""));
    return height > kCommentsOneLine ? kCommentsRowHeight + height - kCommentsOneLine : kCommentsRowHeight;
}

std::optional<double> NewsCommentsPage::heightForHeaderInSection(platform::TableView& /*tableView*/,
                                                                 int /*section*/) {
    return kCommentsHeaderHeight;
}

std::shared_ptr<platform::View> NewsCommentsPage::viewForHeaderInSection(platform::TableView& /*tableView*/,
                                                                         int /*section*/) {
    // The header is built anew on each call: a white view at 80% opacity, 320 by 35, behind a
    // fully opaque label.
    auto header = platform::View::make<platform::View>(
        platform::Rect(0, 0, kCommentsLayoutWidth, kCommentsHeaderHeight));
    header->setBackgroundColor(platform::Color::white());
    header->setAlpha(kCommentsHeaderAlpha);
    auto label = platform::View::make<platform::Label>(platform::Rect(10, 0, 300, kCommentsHeaderHeight));
    label->setAlpha(1);
    label->setFont(platform::Font::named("Helvetica", kCommentsHeaderFontSize));
    label->setTextColor(colorWithHexString(kCommentsHeaderColour));
    label->setText(kCommentsHot);
    header->addSubview(label);
    return header;
}

void NewsCommentsPage::didSelectRowAtIndexPath(platform::TableView& tableView,
                                               platform::IndexPath indexPath) {
    // A tap only clears the selection, with animation.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

}  // namespace marlevo
