#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class Button;
class Label;
}  // namespace platform

namespace marlevo {

class AppAreaListDATAS;
class AppIndustryListDATAS;

// Receives the area or trade the user chose: "keyId", "key" ("AREA" or "TRADE"), "tradeName" and
// "titleName".
class AppAreaOrTradeViewControllerDelegate {
public:
    virtual ~AppAreaOrTradeViewControllerDelegate() = default;
    virtual void selectedCurrentCellWithData(const std::map<std::string, std::string>& data) = 0;
};

// The area and trade chooser: two tabs, "按地区" and "按行业", over one list of the areas
// ("KVR3108") or the trades ("KVR3109"), each row a name and its number of applications. A row
// reports its choice to the delegate. The lists screen loads the chooser's view, places it on its
// "分类" page and gives it its tab and titles; the chooser is then no screen of its own, so its
// own appearance steps do not run there.
class AppAreaOrTradeViewController : public BaseViewController,
                                     public platform::TableViewDataSource,
                                     public platform::TableViewDelegate {
public:
    static constexpr char kTitle[] = "应用";
    static constexpr char kAreaTitle[] = "按地区";
    static constexpr char kTradeTitle[] = "按行业";
    static constexpr int kFirstLevelTag = 101;
    static constexpr int kSecondLevelTag = 102;
    static constexpr char kChoiceKeyId[] = "keyId";
    static constexpr char kChoiceKey[] = "key";
    static constexpr char kChoiceTradeName[] = "tradeName";
    static constexpr char kChoiceTitleName[] = "titleName";
    static constexpr char kChoiceArea[] = "AREA";
    static constexpr char kChoiceTrade[] = "TRADE";

    // 0 for the lists screen opened from the Apps tab, 1 from the search screen.
    explicit AppAreaOrTradeViewController(std::int32_t type = 0);

    std::int32_t appOrsearchlist() const { return appOrsearchlist_; }
    std::shared_ptr<AppAreaOrTradeViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AppAreaOrTradeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    // 0 areas, 1 trades.
    long long currentButtonIndex() const { return currentButtonIndex_; }
    void setCurrentButtonIndex(long long index) { currentButtonIndex_ = index; }
    const std::vector<std::shared_ptr<platform::Button>>& buttonArray() const { return buttonArray_; }
    const std::shared_ptr<platform::TableView>& theFirstLevelTable() const { return theFirstLevelTable_; }
    const std::shared_ptr<platform::TableView>& theSecondLevelTable() const { return theSecondLevelTable_; }
    const std::vector<std::shared_ptr<AppAreaListDATAS>>& dataSourceOfFirstAreaArr() const {
        return dataSourceOfFirstAreaArr_;
    }
    const std::vector<std::shared_ptr<AppAreaListDATAS>>& dataSourceOfSecondAreaArr() const {
        return dataSourceOfSecondAreaArr_;
    }
    const std::vector<std::shared_ptr<AppIndustryListDATAS>>& dataSourceOfIndustryArr() const {
        return dataSourceOfIndustryArr_;
    }

    // The tabs and the list under them, in the view's frame as it is now.
    void initButtonTitleWithArray(const std::vector<std::string>& titles);
    // Loads the list of the current tab.
    void requestOfTypeIsAreaOrTrade();
    // "KVR3108": "" for the top-level areas (table type 0), an area's id for its sub-areas (1).
    void requestAppTradeList(const std::string& objId, int tableType);
    // "KVR3109".
    void requestAppIndustryList();
    void beatClassificationButtonEvent(platform::Button& sender);
    // Selects the button of the current tab only.
    void changeButtonSelected();
    // The row text's count, between the first "(" and the first ")", in "#3b73bc".
    static void setLabelColorWithString(platform::Label& label, const std::string& text);
    void initSubAreaTableView();
    void removeSecondAreaTable();
    void backBtnAction(platform::Button& sender) override;

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void initSegementButton(const std::vector<std::string>& titles);

    std::int32_t appOrsearchlist_;
    std::weak_ptr<AppAreaOrTradeViewControllerDelegate> delegate_;
    long long currentButtonIndex_ = 0;
    std::vector<std::shared_ptr<platform::Button>> buttonArray_;
    std::shared_ptr<platform::TableView> theFirstLevelTable_;
    std::shared_ptr<platform::TableView> theSecondLevelTable_;
    std::vector<std::shared_ptr<AppAreaListDATAS>> dataSourceOfFirstAreaArr_;
    std::vector<std::shared_ptr<AppAreaListDATAS>> dataSourceOfSecondAreaArr_;
    std::vector<std::shared_ptr<AppIndustryListDATAS>> dataSourceOfIndustryArr_;
};

}  // namespace marlevo
