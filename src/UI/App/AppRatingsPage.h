#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"

namespace marlevo {

class AppRatingStatsView;
class CommentListDATAS;

// The ratings page of the app screen: a table as high as its content (the root table scrolls it)
// under the rating statistics, one row per comment. The page is the table's data source and
// delegate; its table is made by build.
class AppRatingsPage : public platform::TableViewDataSource,
                       public platform::TableViewDelegate,
                       public std::enable_shared_from_this<AppRatingsPage> {
public:
    // Makes the table in the frame, with the statistics as its header.
    void build(platform::Rect frame);

    // None before build.
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<AppRatingStatsView>& statsView() const { return statsView_; }

    const std::vector<std::shared_ptr<CommentListDATAS>>& comments() const { return comments_; }
    // Shows the comments in place of those shown.
    void setComments(std::vector<std::shared_ptr<CommentListDATAS>> comments);
    // Asks for the application's latest comments ("KVR3103") and shows them, then runs shown; a
    // list the server sent before a later request was made never replaces the newer one.
    void load(const std::string& appId, std::function<void()> shown);

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

private:
    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<AppRatingStatsView> statsView_;
    std::vector<std::shared_ptr<CommentListDATAS>> comments_;
    // Counts the requests for the comments.
    std::uint64_t generation_ = 0;
};

}  // namespace marlevo
