/*
 * Base class for the user-centre menu screens. makeMenuTable builds a plain table without
 * separators and makes this object its delegate and data source. It also stores the heights every
 * row, header and footer then use. listDatasArr_ supplies the sections, one vector of row
 * dictionaries per section. Every header and footer is a clear view from the cell class.
 */
#include "src/UI/User/UserMenuViewController.h"

#include <cstddef>

#include "platform/foundation/BindWeak.h"
#include "src/UI/Base/ColorHex.h"
#include "src/UI/User/UserCenterListTableViewCell.h"

namespace marlevo {

UserMenuViewController::~UserMenuViewController() = default;

void UserMenuViewController::makeMenuTable(platform::Rect frame, MenuHeights heights) {
    heights_ = heights;
    tableView_ = platform::View::make<platform::TableView>(frame, platform::TableViewStyle::Plain);
    // The table keeps only weak references to this object, so it does not keep the screen alive.
    auto self = platform::weakSelf(this).lock();
    tableView_->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    tableView_->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    tableView_->setBackgroundColor(colorWithHexString(kPageBackgroundColour));
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    view()->addSubview(tableView_);
}

// There is no bounds check here: the caller must pass a path within listDatasArr_.
const platform::Value& UserMenuViewController::menuRow(platform::IndexPath indexPath) const {
    return listDatasArr_[static_cast<std::size_t>(indexPath.section)]
                        [static_cast<std::size_t>(indexPath.row)];
}

int UserMenuViewController::numberOfSectionsInTableView(platform::TableView&) {
    return static_cast<int>(listDatasArr_.size());
}

int UserMenuViewController::numberOfRowsInSection(platform::TableView&, int section) {
    return UserCenterRow::rowCount(listDatasArr_, section);
}

std::optional<double> UserMenuViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                      platform::IndexPath) {
    return heights_.row;
}

std::optional<double> UserMenuViewController::heightForHeaderInSection(platform::TableView&, int section) {
    // Section 0 uses firstHeader and every later section uses otherHeader. On the information
    // screen that gives 10, then 50.
    return section == 0 ? heights_.firstHeader : heights_.otherHeader;
}

std::optional<double> UserMenuViewController::heightForFooterInSection(platform::TableView&, int) {
    return heights_.footer;
}

std::shared_ptr<platform::View> UserMenuViewController::viewForHeaderInSection(platform::TableView&, int) {
    return UserCenterListTableViewCell::clearSectionView();
}

std::shared_ptr<platform::View> UserMenuViewController::viewForFooterInSection(platform::TableView&, int) {
    return UserCenterListTableViewCell::clearSectionView();
}

}  // namespace marlevo
