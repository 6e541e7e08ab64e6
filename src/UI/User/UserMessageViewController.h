#pragma once

#include <memory>
#include <vector>

#include "src/Core/State/ManagerGlobeUntil.h"
#include "src/UI/Base/CommSegListController.h"

namespace marlevo {

// The stored push messages in three segments: "未读" (unread), "已读" (read) and "全部" (all), the
// oldest first in each. The list is rebuilt when the screen is built, when another segment is
// tapped and when a swipe of the pages comes to rest; coming back from a message does not rebuild
// it. A tap on a row pushes the message screen on the stored entry itself, so that reading it marks
// the stored entry.
class UserMessageViewController : public CommSegListController {
public:
    static constexpr char kTitle[] = "我的消息";
    static constexpr char kPageViewName[] = "我的消息";
    static constexpr char kUnreadTitle[] = "未读";
    static constexpr char kReadTitle[] = "已读";
    static constexpr char kAllTitle[] = "全部";
    static constexpr double kRowHeight = 44;
    static constexpr char kRowIdentifier[] = "UserMessageCell";

    // The messages of the current segment: the stored entries themselves.
    const std::vector<ManagerGlobeUntil::Message>& messages() const { return messages_; }

    void backBtnAction(platform::Button& sender) override;
    // Rebuilds the list for the current segment and reloads its table.
    void reloadListData();

    bool segmentButChangWithIndex(long long index) override;
    bool segmentSelectedCurrentButWithIndex(long long index) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void reloadCurrentTable();

    std::vector<ManagerGlobeUntil::Message> messages_;
};

}  // namespace marlevo
