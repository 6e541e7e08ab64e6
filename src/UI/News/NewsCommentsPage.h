#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

namespace marlevo {

class NewsCommonDATAS;

// The comments page of the article screen: a table under the given header (the like and dislike
// panel), the section "热门评论" over one row per comment, a footer that loads more. The page is the
// table's data source and delegate; its table is made by build.
class NewsCommentsPage : public platform::TableViewDataSource,
                         public platform::TableViewDelegate,
                         public std::enable_shared_from_this<NewsCommentsPage> {
public:
    // Makes the table in the frame with the header; the footer's pull runs loadMore.
    void build(platform::Rect frame, std::shared_ptr<platform::View> header, std::function<void()> loadMore);

    // None before build.
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<NewsCommonDATAS>>& comments() const { return comments_; }
    // Shows the comments after those shown, or in their place when replacing.
    void showComments(const std::vector<std::shared_ptr<NewsCommonDATAS>>& comments, bool replacing);
    // Ends the footer's loading.
    void endLoadingMore();
    // Loads the article's comments, ten at a time: the first ones (to show in place of those
    // shown) or those after the ones shown. A reply to a load that a later load of the first ones
    // has overtaken is dropped, so a list the server sent before a post never replaces or
    // lengthens the one it sent after. A refusal's "MSG" shows in the view.
    void load(const std::string& articleId, bool fromStart, std::weak_ptr<platform::View> messageView);

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView,
                                                           int section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

private:
    void loaded(bool fromStart, std::uint64_t generation, const std::optional<platform::Value>& reply,
                const std::weak_ptr<platform::View>& messageView);

    std::shared_ptr<platform::TableView> tableView_;
    // Counts the loads of the first comments.
    std::uint64_t generation_ = 0;
    std::vector<std::shared_ptr<NewsCommonDATAS>> comments_;
};

}  // namespace marlevo
