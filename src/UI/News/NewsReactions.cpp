/*
 * Drives the like and dislike panel for one article. showReaction selects a button from a server
 * status. showRememberedReaction uses the locally remembered lists for logged-out users.
 * applyCounters copies the counts out of a reply. react sends at most one reaction at a time, and
 * only while neither button is selected. The reply handler selects the button named in the reply,
 * remembers the article id for a logged-out user, and raises that count by one.
 */
#include "src/UI/News/NewsReactions.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/NumberText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/Base/ReactionService.h"
#include "src/UI/News/NewsReplyField.h"

namespace marlevo {

using platform::Value;

namespace {

constexpr char kReactionsLoading[] = "加载中";
constexpr char kReactionsSupportCount[] = "SUPPORT_COUNT";
constexpr char kReactionsTrampleCount[] = "TRAMPLE_COUNT";

bool reactionsLoggedIn() {
    // A stored token is what counts as being logged in here.
    return ManagerGlobeUntil::sharedManager().token().has_value();
}

bool reactionsListed(const std::vector<std::string>& list, const std::string& id) {
    // An empty id is never treated as listed.
    return !id.empty() && std::find(list.begin(), list.end(), id) != list.end();
}

// Writes the count raised by one into the label.
void reactionsCountUp(platform::Label& label) {
    // The count is the leading integer of the label text, so "12" becomes "13".
    const std::int64_t count = platform::NumberText::leadingInteger(label.text());
    label.setText(std::to_string(count + 1));
}

// The counter of the reply into the label, when the reply carries it as a text or a number.
void reactionsShowCount(const Value& reply, const char* key, platform::Label& label) {
    const Value* field = reply.find(key);
    // A missing key, or a value that is neither text nor number, leaves the label as it was.
    if (field != nullptr && (field->isString() || field->isNumber())) {
        label.setText(NewsReplyField::text(reply, key));
    }
}

}  // namespace

std::shared_ptr<NewsReactions> NewsReactions::create(std::weak_ptr<platform::View> screenView,
                                                     std::function<void()> like,
                                                     std::function<void()> dislike) {
    auto reactions = std::make_shared<NewsReactions>(std::move(screenView));
    reactions->panel_ = NewsReactionPanel::create(std::move(like), std::move(dislike));
    return reactions;
}

NewsReactions::NewsReactions(std::weak_ptr<platform::View> screenView) : screenView_(std::move(screenView)) {}

NewsReactions::~NewsReactions() = default;

void NewsReactions::showReaction(const std::string& status) {
    // Any other status leaves both buttons unchanged.
    if (status == ReactionService::kLike) {
        panel_->likeButton()->setSelected(true);
    } else if (status == ReactionService::kDislike) {
        panel_->dislikeButton()->setSelected(true);
    }
}

void NewsReactions::showRememberedReaction(const std::string& articleId) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // The remembered lists apply only to logged-out users, so a logged-in user starts with both
    // buttons cleared. A logged-out user whose article is on neither list keeps the current
    // selection.
    if (reactionsLoggedIn()) {
        panel_->dislikeButton()->setSelected(false);
        panel_->likeButton()->setSelected(false);
    } else if (reactionsListed(state.newsZanList(), articleId)) {
        panel_->likeButton()->setSelected(true);
        panel_->dislikeButton()->setSelected(false);
    } else if (reactionsListed(state.newsCaiList(), articleId)) {
        panel_->dislikeButton()->setSelected(true);
        panel_->likeButton()->setSelected(false);
    }
}

void NewsReactions::applyCounters(const Value& reply) {
    reactionsShowCount(reply, kReactionsSupportCount, *panel_->likeLabel());
    reactionsShowCount(reply, kReactionsTrampleCount, *panel_->dislikeLabel());
}

void NewsReactions::storeRemembered() {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    state.updataNewZanListData();
    state.updataNewCaiListData();
}

void NewsReactions::react(const std::string& articleId, const std::string& type) {
    // Taps made while a reaction is in flight are dropped.
    if (pending_) {
        return;
    }
    // One reaction per article: once either button is selected, a tap only shows kOnlyOnce.
    if (!panel_->likeButton()->isSelected() && !panel_->dislikeButton()->isSelected()) {
        send(articleId, type);
    } else {
        showText(kOnlyOnce);
    }
}

void NewsReactions::send(const std::string& articleId, const std::string& type) {
    // An empty id sends nothing, shows no HUD and leaves pending_ false.
    if (articleId.empty()) {
        return;
    }
    if (const auto shown = view()) {
        HudPresenter::shared().showHUDWithMsg(kReactionsLoading, *shown);
    }
    // pending_ is cleared in the reply callback before reactionReply runs.
    pending_ = true;
    ReactionService::react(this, articleId, type,
                           [articleId](NewsReactions& reactions, const ReplyOutcome& outcome) {
                               reactions.pending_ = false;
                               reactions.reactionReply(articleId, outcome);
                           });
}

void NewsReactions::reactionReply(const std::string& articleId, const ReplyOutcome& outcome) {
    // A refusal or a failed transfer has shown its text; nothing else to show takes the HUD away.
    if (outcome.kind() == ReplyKind::Malformed || outcome.kind() == ReplyKind::NotSent) {
        hideHuds();
    }
    // For a reply that is not accepted, any HUD showing its text is left in place.
    if (!outcome.accepted()) {
        return;
    }
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    // The reply's type, not the type that was requested, decides which button and count change.
    const std::string type = NewsReplyField::text(outcome.reply(), protocol::kFieldType);
    if (type == ReactionService::kLike) {
        panel_->likeButton()->setSelected(true);
        // Only logged-out users remember the id, at most once, and the list is saved right after
        // it is added.
        if (!reactionsLoggedIn() && !reactionsListed(state.newsZanList(), articleId)) {
            state.newsZanList().push_back(articleId);
            state.updataNewZanListData();
        }
        // The count goes up even when the id was already on the list.
        reactionsCountUp(*panel_->likeLabel());
    } else if (type == ReactionService::kDislike) {
        panel_->dislikeButton()->setSelected(true);
        if (!reactionsLoggedIn() && !reactionsListed(state.newsCaiList(), articleId)) {
            state.newsCaiList().push_back(articleId);
            state.updataNewCaiListData();
        }
        reactionsCountUp(*panel_->dislikeLabel());
    }
    hideHuds();
}

void NewsReactions::showText(const std::string& text) {
    HudPresenter::shared().showTextHUDWithMsg(text, view().get());
}

void NewsReactions::hideHuds() {
    if (const auto shown = view()) {
        HudPresenter::shared().hideAllHUDFormeView(*shown);
    }
}

}  // namespace marlevo
