/*
 * Keeps the reader's state of one article in step between its HomeListDATAS record, the reactions
 * panel and two DetailToggle objects (favourite and follow), which the constructor makes.
 * showRecord paints the screen from the record. apply paints it from a state reply and writes each
 * field the reply carries back into the record. The two switch methods send a change through a
 * toggle and write the reported outcome into the record from the completion callback.
 * replySection_ is set only by apply and read only by switchFollow, so a follow made before any
 * state reply can use only the record's section; markRead and the two queries are static and touch
 * no member.
 */
#include "src/UI/News/NewsArticleState.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "src/Core/Model/HomeListDATAS.h"
#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/Protocol/ProtocolConstants.h"
#include "src/UI/Base/HudPresenter.h"
#include "src/UI/News/NewsReplyField.h"

namespace marlevo {

using platform::Value;

namespace {

// Keys looked up in the state reply.
constexpr char kStateSupportStatus[] = "SUPPORT_STATUS";
constexpr char kStateHasComments[] = "HAS_COMMENTS";
constexpr char kStateFavoriteStatus[] = "FAVORITE_STATUS";
constexpr char kStateFocus[] = "FOCUS";
// Favourite values as the record keeps them; the follow request also sends its on and off as these
// two.
constexpr char kStateOn[] = "A";
constexpr char kStateOff[] = "B";
// Follow values as the record keeps them.
constexpr char kStateFollowed[] = "Y";
constexpr char kStateNotFollowed[] = "N";

// Shows on for the on text and off for the off text; another leaves the toggle as it is.
void showToggleText(DetailToggle& toggle, const std::string& text, const char* on, const char* off) {
    // Any text other than the two given values, for example "C", leaves the toggle showing what it
    // showed before, though apply still writes that text into the record.
    if (text == on) {
        toggle.show(true);
    } else if (text == off) {
        toggle.show(false);
    }
}

}  // namespace

NewsArticleState::NewsArticleState(std::weak_ptr<platform::View> screenView,
                                   std::shared_ptr<NewsReactions> reactions,
                                   std::function<void()> favouriteTapped, std::function<void()> followTapped)
    : reactions_(std::move(reactions)), screenView_(screenView) {
    follow_ = DetailToggle::create(DetailToggle::kFollow, DetailToggle::HudDismissal::AllInView, screenView,
                                   std::move(followTapped));
    favourite_ = DetailToggle::create(DetailToggle::kFavourite, DetailToggle::HudDismissal::AllInView,
                                      screenView, std::move(favouriteTapped));
}

void NewsArticleState::markRead(const std::string& articleId) {
    ManagerGlobeUntil& state = ManagerGlobeUntil::sharedManager();
    const std::vector<std::string>& read = state.newsReadList();
    // Nothing is added for an empty id or for one already in the list, so this method never adds a
    // duplicate, and updataNewReadListData runs only when the list grew.
    if (!articleId.empty() && std::find(read.begin(), read.end(), articleId) == read.end()) {
        state.newsReadList().push_back(articleId);
        state.updataNewReadListData();
    }
}

bool NewsArticleState::isFavourite(const HomeListDATAS& record) {
    // Any other value, or none, reads as not a favourite.
    return record.fAVORITESTATUS() == kStateOn;
}

bool NewsArticleState::isFollowed(const HomeListDATAS& record) {
    return record.fOCUS() == kStateFollowed;
}

void NewsArticleState::showRecord(const HomeListDATAS& record, const std::string& articleId) {
    // A record without a support status falls back to the reaction this device remembers for the
    // article id.
    if (const std::optional<std::string> status = record.sUPPORTSTATUS()) {
        reactions_->showReaction(*status);
    } else {
        reactions_->showRememberedReaction(articleId);
    }
    // The comment flag is printed as a whole number and compared as text. For example, 1.7 becomes
    // 1 and prints "1", so comments close; 0 opens them; any other value, such as 2, leaves
    // canComment_ as the last call set it.
    char text[32];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(record.hASCOMMENTS()));
    if (std::string(text) == "0") {
        canComment_ = true;
    } else if (std::string(text) == "1") {
        canComment_ = false;
    }
    favourite_->show(isFavourite(record));
    follow_->show(isFollowed(record));
}

void NewsArticleState::apply(const Value& reply, HomeListDATAS* record, const std::string& articleId) {
    // The section is replaced only by a non-empty TYPE, so a reply without one keeps the section
    // an earlier reply named.
    if (std::string section = NewsReplyField::text(reply, protocol::kFieldType); !section.empty()) {
        replySection_ = std::move(section);
    }
    // The support status goes into the record only when the reply carries one; otherwise the shown
    // reaction is the remembered one and the record keeps its old status.
    if (const std::string status = NewsReplyField::text(reply, kStateSupportStatus); !status.empty()) {
        if (record != nullptr) {
            record->setSUPPORTSTATUS(status);
        }
        reactions_->showReaction(status);
    } else {
        reactions_->showRememberedReaction(articleId);
    }
    const Value* hasComments = reply.find(kStateHasComments);
    // A missing HAS_COMMENTS counts as 0: comments open and the record's flag is set to 0 as well.
    // The decision uses the integer reading, while the record stores the double reading.
    const std::int64_t closed = hasComments == nullptr ? 0 : hasComments->integerValue();
    if (record != nullptr) {
        record->setHASCOMMENTS(hasComments == nullptr ? 0.0 : hasComments->doubleValue());
    }
    if (closed == 0) {
        canComment_ = true;
    } else if (closed == 1) {
        canComment_ = false;
    }
    // Favourite and follow are written into the record only when the reply has them, and each
    // toggle moves only for its two known values.
    if (const std::string favourite = NewsReplyField::text(reply, kStateFavoriteStatus); !favourite.empty()) {
        if (record != nullptr) {
            record->setFAVORITESTATUS(favourite);
        }
        showToggleText(*favourite_, favourite, kStateOn, kStateOff);
    }
    if (const std::string focus = NewsReplyField::text(reply, kStateFocus); !focus.empty()) {
        if (record != nullptr) {
            record->setFOCUS(focus);
        }
        showToggleText(*follow_, focus, kStateFollowed, kStateNotFollowed);
    }
}

void NewsArticleState::switchFavourite(const std::shared_ptr<HomeListDATAS>& record,
                                       const std::string& articleId, bool on) {
    // Without an id nothing is sent and the toggle is left alone.
    if (articleId.empty()) {
        return;
    }
    favourite_->switchFavourite(FavouriteService::Item::Article, articleId, on,
                                FailurePolicy::ShowRefusalOrFailed, [record](bool taken) {
                                    if (record) {
                                        record->setFAVORITESTATUS(std::string(taken ? kStateOn : kStateOff));
                                    }
                                });
}

void NewsArticleState::switchFollow(const std::shared_ptr<HomeListDATAS>& record, bool on,
                                    std::function<void()> followed) {
    // An article opened by its id (from a banner) has no section in its record; its state reply
    // names it.
    std::string section = record ? record->tYPE().value_or("") : "";
    if (section.empty()) {
        section = replySection_;
    }
    // With no section from either place no request is made, and the HUD shows only if the screen's
    // view still exists.
    if (section.empty()) {
        if (const std::shared_ptr<platform::View> view = screenView_.lock()) {
            HudPresenter::shared().showTextHUDWithMsg(kSectionUnknown, view.get());
        }
        return;
    }
    // The request sends the follow as "A" or "B" along with the section, while the record keeps it
    // as "Y" or "N".
    const platform::FormFields values{{protocol::kFieldType, on ? kStateOn : kStateOff},
                                      {protocol::kFieldCatalogue, section}};
    follow_->switchThrough(OperationId::KVR4109, values, on, FailurePolicy::ShowRefusalOrFailed,
                           [record, followed = std::move(followed)](bool taken) {
                               if (record) {
                                   record->setFOCUS(std::string(taken ? kStateFollowed : kStateNotFollowed));
                               }
                               if (taken && followed) {
                                   followed();
                               }
                           });
}

}  // namespace marlevo
