#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    std::shared_ptr<platform::TableView> tableView_;
    std::vector<std::shared_ptr<NewsCommonDATAS>> comments_;
};

}  // namespace marlevo
