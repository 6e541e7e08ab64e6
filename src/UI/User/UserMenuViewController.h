#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"
#include "src/UI/Base/BaseViewController.h"

namespace marlevo {

// A screen of the account area shown as a menu table (the Mine tab, the user centre, personal
// information, About): its rows as sections of row dictionaries, in a table on the page's grey
// without separators, between clear section headers and footers. The screen fills each row's cell,
// sizes the rows and sections, and acts on a tap.
class UserMenuViewController : public BaseViewController,
                               public platform::TableViewDataSource,
                               public platform::TableViewDelegate {
public:
    ~UserMenuViewController() override;

    // None before the view has loaded.
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::vector<std::vector<platform::Value>>& listDatasArr() const { return listDatasArr_; }

    int numberOfSectionsInTableView(platform::TableView& tableView) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForFooterInSection(platform::TableView& tableView, int section) override;
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView,
                                                           int section) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& tableView,
                                                           int section) override;

protected:
    // The heights of a menu table: every row, the first section's header, the other sections'
    // headers and every section's footer.
    struct MenuHeights {
        double row;
        double firstHeader;
        double otherHeader;
        double footer;
    };

    // Makes the table in the frame of the screen's view, the screen its data source and delegate.
    void makeMenuTable(platform::Rect frame, MenuHeights heights);
    // The row at the index path, which the table shows.
    const platform::Value& menuRow(platform::IndexPath indexPath) const;

    std::shared_ptr<platform::TableView> tableView_;
    std::vector<std::vector<platform::Value>> listDatasArr_;

private:
    MenuHeights heights_{};
};

}  // namespace marlevo
