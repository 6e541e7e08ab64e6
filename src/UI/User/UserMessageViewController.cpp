/*
 * Builds the message screen's list by filtering the shared manager's stored push messages into
 * messages_ by the current segment, and serves that list to the segment's table. viewDidLoad makes
 * the segment bar and one table per title through the CommSegListController base, then fills the
 * list. A segment tap, or the end of a page swipe, changes the current index and rebuilds the
 * list. Each row shows its message's alert text, and a tap pushes MessageDetailViewController on
 * the stored entry. PageView begin and end bracket the screen's time on screen.
 */
#include "src/UI/User/UserMessageViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "src/Core/State/PushMessage.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/Base/PageView.h"
#include "src/UI/Base/RW_Segment_View.h"
#include "src/UI/User/MessageDetailViewController.h"
#include "src/UI/User/UserCenterListTableViewCell.h"

namespace marlevo {

void UserMessageViewController::viewDidLoad() {
    CommSegListController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    // The order of these titles fixes the indices that reloadListData tests: 0 is unread, 1 is
    // read and 2 is all.
    std::vector<std::string> titles{kUnreadTitle, kReadTitle, kAllTitle};
    setButtonTitleArray(titles);
    const auto& bar = segmentView();
    bar->setCurrentIndex(currentIndex());
    bar->setButtonTitleArray(titles);
    bar->greatButton(titles);
    view()->addSubview(bar);
    // One table per title goes inside tableScrollview, which is added after the bar and so lies
    // above it among the view's subviews.
    greatTableView(titles);
    view()->addSubview(tableScrollview());
    addBackNavItem();
    // Fills messages_ for the starting segment; without this call the table stays empty until a
    // segment tap or a swipe.
    reloadListData();
}

void UserMessageViewController::viewDidAppear(bool animated) {
    CommSegListController::viewDidAppear(animated);
    PageView::begin(kPageViewName, *this);
    swipeBackFromTheFirstPageOnly();
}

void UserMessageViewController::viewDidDisappear(bool animated) {
    CommSegListController::viewDidDisappear(animated);
    // Ends the page view under the same name and controller that viewDidAppear began it with.
    PageView::end(kPageViewName, *this);
}

void UserMessageViewController::backBtnAction(platform::Button& /*sender*/) {
    if (auto navigation = navigationController()) {
        // Pops the whole stack to its root, not just one level, so every screen under this one is
        // left too.
        navigation->popToRootViewController(true);
    }
}

void UserMessageViewController::reloadListData() {
    // Cleared first, so that a rebuild never keeps entries from the previous segment.
    messages_.clear();
    for (const ManagerGlobeUntil::Message& message :
         ManagerGlobeUntil::sharedManager().notifactionMsgListArr()) {
        // Null entries in the store are skipped, so row indices count only real messages.
        if (!message) {
            continue;
        }
        // With the store holding [A unread, B read], index 0 gives [A], index 1 gives [B] and
        // index 2 gives [A, B]. An index outside 0–2 gives an empty list.
        if ((currentIndex() == 0 && PushMessage::isUnread(*message)) ||
            (currentIndex() == 1 && PushMessage::isRead(*message)) || currentIndex() == 2) {
            messages_.push_back(message);
        }
    }
    reloadCurrentTable();
}

void UserMessageViewController::reloadCurrentTable() {
    // tableAt can give null for an index that has no table; then nothing reloads.
    if (auto* table = tableAt(currentIndex())) {
        table->reloadData();
    }
}

bool UserMessageViewController::segmentButChangWithIndex(long long index) {
    auto* table = tableAt(index);
    if (table == nullptr) {
        // An index with no table still reports the tap as handled, but changes nothing.
        return true;
    }
    tableScrollview()->scrollRectToVisible(table->frame(), true);
    // The current index is read from the segment bar, not taken from the index argument.
    setCurrentIndex(segmentView()->currentIndex());
    reloadListData();
    reloadCurrentTable();
    return true;
}

bool UserMessageViewController::segmentSelectedCurrentButWithIndex(long long /*index*/) {
    return true;
}

void UserMessageViewController::scrollViewDidEndDecelerating(platform::ScrollView& scrollView) {
    // Decelerations of any scroll view other than the page holder are ignored.
    if (&scrollView != tableScrollview().get()) {
        return;
    }
    CommSegListController::scrollViewDidEndDecelerating(scrollView);
    // Rebuilds the list for whatever index the base leaves current after the page comes to rest.
    reloadListData();
}

int UserMessageViewController::numberOfRowsInSection(platform::TableView& /*tableView*/, int /*section*/) {
    // Every table and section reports the size of the one list, which holds the current segment's
    // messages.
    return static_cast<int>(messages_.size());
}

std::optional<double> UserMessageViewController::heightForRowAtIndexPath(platform::TableView& /*tableView*/,
                                                                         platform::IndexPath /*indexPath*/) {
    return kRowHeight;
}

std::shared_ptr<platform::TableViewCell> UserMessageViewController::cellForRowAtIndexPath(
    platform::TableView& tableView, platform::IndexPath indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end of the list gets a cell with empty text instead of reading out of range.
    const ManagerGlobeUntil::Message& message = row < messages_.size() ? messages_[row] : nullptr;
    return UserCenterListTableViewCell::listRow(tableView, kRowIdentifier,
                                                message ? PushMessage::alertText(*message) : "", true);
}

void UserMessageViewController::didSelectRowAtIndexPath(platform::TableView& tableView,
                                                        platform::IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end of the list pushes nothing.
    if (row >= messages_.size()) {
        return;
    }
    auto detail = platform::ViewController::make<MessageDetailViewController>();
    // Hands over the stored entry itself, which the manager's list shares.
    detail->setMsgDic(messages_[row]);
    detail->setIsPush(true);
    // Without a navigation controller the detail screen is made but never shown.
    if (auto navigation = navigationController()) {
        navigation->pushViewController(detail, true);
    }
}

}  // namespace marlevo
