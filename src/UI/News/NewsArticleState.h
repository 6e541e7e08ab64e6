#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "src/UI/Base/DetailToggle.h"
#include "src/UI/News/NewsReactions.h"

namespace platform {
class View;
}

namespace marlevo {

class HomeListDATAS;

// The reader's state of an article, kept in the article's record and shown by the screen's parts:
// the like or dislike (on the reactions), the favourite ("A" or "B") and the follow of the
// article's section ("Y" or "N") on the share panel's toggles, and whether the article takes
// comments ("HAS_COMMENTS" 0, or 1 for closed). It shows the record's state when the screen is
// built and the state reply's each time the screen comes up; a switch the server has taken goes
// into the record. The section the state reply names is kept here, never in the record: a follow
// of an article whose record has no section (one opened by its id, from a banner) goes to it.
class NewsArticleState {
public:
    // The toggles' taps go to favouriteTapped and followTapped; the HUDs show in the screen's view.
    NewsArticleState(std::weak_ptr<platform::View> screenView, std::shared_ptr<NewsReactions> reactions,
                     std::function<void()> favouriteTapped, std::function<void()> followTapped);

    const std::shared_ptr<DetailToggle>& favourite() const { return favourite_; }
    const std::shared_ptr<DetailToggle>& follow() const { return follow_; }
    bool canComment() const { return canComment_; }

    // Adds the article to the read ones (its row shows "(read)"), once; none without an id.
    static void markRead(const std::string& articleId);
    static bool isFavourite(const HomeListDATAS& record);
    static bool isFollowed(const HomeListDATAS& record);

    // Shows the state the record holds.
    void showRecord(const HomeListDATAS& record, const std::string& articleId);
    // Shows the state reply ("KVR4117"), writing what it says into the record when there is one; a
    // state the reply leaves out shows as it was (the reaction as this device remembers it).
    void apply(const platform::Value& reply, HomeListDATAS* record, const std::string& articleId);

    // Switches the article's favourite.
    void switchFavourite(const std::shared_ptr<HomeListDATAS>& record, const std::string& articleId, bool on);
    // Switches the follow of the article's section: the record's, else the one the last state reply
    // named. With neither, nothing is sent and the screen says that the section is not known.
    // followed runs once the server has taken a follow.
    void switchFollow(const std::shared_ptr<HomeListDATAS>& record, bool on, std::function<void()> followed);

    static constexpr char kSectionUnknown[] = "无法关注：版块未知";

private:
    const std::shared_ptr<NewsReactions> reactions_;
    const std::weak_ptr<platform::View> screenView_;
    // The section the last state reply named; "" before one did.
    std::string replySection_;
    std::shared_ptr<DetailToggle> favourite_;
    std::shared_ptr<DetailToggle> follow_;
    bool canComment_ = true;
};

}  // namespace marlevo
