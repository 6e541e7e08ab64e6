#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/UI/App/AppSearchHistoryTableViewCell.h"
#include "src/UI/App/AppSearchNavigationBar.h"

namespace marlevo {

class AppListDATAS;

// The catalogue's search: its own bar with the search field, and one table that shows, by mode,
// the two entry rows to browse by area or by trade (0), the stored search history narrowed by
// what is typed (1), or the applications found (2, "KVR3107", at most five). The history is the
// user default "SEARCHHISTORY": newest first, each query once, written back and synchronised on
// every change. The table is as high as its rows, never past the room below the bar, and scrolls.
// Openers set the mode (0) and push the screen without animation.
class AppSearchViewController : public platform::ViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate,
                                public AppSearchNavigationBarDelegate,
                                public AppSearchHistoryTableViewCellDelegate {
public:
    static constexpr char kHistoryKey[] = "SEARCHHISTORY";
    static constexpr char kPlaceholder[] = "搜索应用";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kAreaEntry[] = "按地区搜索";
    static constexpr char kTradeEntry[] = "按行业搜索";
    static constexpr char kClearHistory[] = "清除历史记录";
    static constexpr char kNoHistory[] = "没有历史记录";
    static constexpr char kNothingFound[] = "没有找到相关内容";
    static constexpr double kEntryRowHeight = 40;
    static constexpr double kFooterHeight = 40;

    // 0 entry rows, 1 history, 2 applications found.
    std::int32_t currentSearchType() const { return currentSearchType_; }
    void setCurrentSearchType(std::int32_t type) { currentSearchType_ = type; }
    // 2 once a search has been started and not cancelled, else 0.
    std::int64_t oldSearchType() const { return oldSearchType_; }
    // The last query searched.
    const std::string& appName() const { return appName_; }
    const std::vector<std::string>& dataSourceOfSearchArr() const { return dataSourceOfSearchArr_; }
    const std::vector<std::string>& dataSourceOfSearchHistoryArr() const {
        return dataSourceOfSearchHistoryArr_;
    }
    const std::vector<std::shared_ptr<AppListDATAS>>& dataSourceOfSearchResultArr() const {
        return dataSourceOfSearchResultArr_;
    }
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<AppSearchNavigationBar>& navigationBarView() const { return navigationBarView_; }

    // The stored history, newest first; empty when never stored.
    static std::vector<std::string> historyDataFromUserdefault();

    void requestSearchApp();
    void clearAllSearchHistory();
    // The table's height for the current mode.
    void changeTableFrameWithDataSource();
    void backBtnAction();

    void textFieldWasBeat() override;
    void searchButtonWasBeat() override;
    void cancelButtonWasBeat() override;
    void textFieldIsEditing(const std::string& text) override;
    void removeSelectedCell(const std::string& text) override;

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForFooterInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForFooterInSection(platform::TableView& tableView,
                                                           int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void initSearchView();
    void initDataSourceOfTable();
    void initTableView();
    // Changes the mode and shows its list at once.
    void showMode(std::int32_t mode);
    void showWholeHistory();
    static void writeHistory(const std::vector<std::string>& history);
    // Searches the query: it becomes the last search and the field's text.
    void search(const std::string& query);
    void endEditing();
    // The number of rows of the current mode's list.
    std::size_t currentCount() const;

    std::int32_t currentSearchType_ = 0;
    std::int64_t oldSearchType_ = 0;
    std::string appName_;
    std::vector<std::string> dataSourceOfSearchArr_;
    std::vector<std::string> dataSourceOfSearchHistoryArr_;
    std::vector<std::shared_ptr<AppListDATAS>> dataSourceOfSearchResultArr_;
    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<AppSearchNavigationBar> navigationBarView_;
    std::shared_ptr<platform::TextField> searchField_;
    // Counts searches; a reply of an earlier one is dropped.
    std::uint64_t searchGeneration_ = 0;
};

}  // namespace marlevo
