#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/UI/News/NewsReactionPanel.h"

namespace platform {
class Label;
class View;
}  // namespace platform

namespace marlevo {

// A reader's like ("A") or dislike ("B") of an article, on the reaction panel: one reaction an
// article, shown selected with its count raised once the server has taken it. Logged out, the
// device remembers the articles it liked and disliked and shows them so when the server does not
// say. While a reaction is on its way no other goes out; "只能赞/踩资讯一次！" once one is shown.
class NewsReactions : public std::enable_shared_from_this<NewsReactions> {
public:
    static constexpr char kOnlyOnce[] = "只能赞/踩资讯一次！";

    // The panel's buttons call like and dislike; the HUDs show in the screen's view.
    static std::shared_ptr<NewsReactions> create(std::weak_ptr<platform::View> screenView,
                                                 std::function<void()> like, std::function<void()> dislike);
    explicit NewsReactions(std::weak_ptr<platform::View> screenView);
    ~NewsReactions();

    const std::shared_ptr<NewsReactionPanel>& panel() const { return panel_; }
    // The screen's view; a reaction's outcome is dropped once the reactions have gone.
    std::shared_ptr<platform::View> view() const { return screenView_.lock(); }

    // Shows the reaction the server reads back: "A" the like, "B" the dislike; another shows nothing.
    void showReaction(const std::string& status);
    // Shows what is known without the server's word: logged in nothing, logged out the like or
    // dislike this device remembers of the article.
    void showRememberedReaction(const std::string& articleId);
    // The like and dislike counts of the counters reply; one it does not carry stays as it was.
    void applyCounters(const platform::Value& reply);

    // Stores the likes and dislikes this device remembers.
    static void storeRemembered();

    // The reader's like ("A") or dislike ("B") of the article with the id (none without an id).
    void react(const std::string& articleId, const std::string& type);
    // Sends the reaction, whatever is shown.
    void send(const std::string& articleId, const std::string& type);

private:
    void reactionReply(const std::string& articleId, const ReplyOutcome& outcome);
    void showText(const std::string& text);
    void hideHuds();

    const std::weak_ptr<platform::View> screenView_;
    std::shared_ptr<NewsReactionPanel> panel_;
    // A like or dislike sent and not yet answered: no second one goes out.
    bool pending_ = false;
};

}  // namespace marlevo
