#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "src/UI/App/AppSearchResultTableViewCell.h"
#include "src/UI/Base/BaseViewController.h"

namespace marlevo {

class AppListDATAS;

// The applications of one trade or one area, titled with its name. The opener sets what to list
// and pushes the screen; each time it comes on screen it asks for the first twenty ("KVR3107").
// A row or its "下载" opens the app screen.
class AppSearchResultViewController : public BaseViewController,
                                      public platform::TableViewDataSource,
                                      public platform::TableViewDelegate,
                                      public AppSearchResultTableViewCellDelegate {
public:
    static constexpr char kCellIdentifier[] = "AppSearchResultCellIdentifier";
    static constexpr char kKeyTrade[] = "TRADE";
    static constexpr char kKeyArea[] = "AREA";

    // The results of a trade as a row's trade button opens them: key "TRADE", no key id, the
    // trade as trade name and title.
    static std::shared_ptr<AppSearchResultViewController> forTrade(const std::string& trade);

    const std::string& keyId() const { return keyId_; }
    void setKeyId(std::string keyId) { keyId_ = std::move(keyId); }
    const std::string& key() const { return key_; }
    void setKey(std::string key) { key_ = std::move(key); }
    const std::string& tradeName() const { return tradeName_; }
    void setTradeName(std::string tradeName) { tradeName_ = std::move(tradeName); }
    const std::string& titleName() const { return titleName_; }
    void setTitleName(std::string titleName) { titleName_ = std::move(titleName); }

    const std::vector<std::shared_ptr<AppListDATAS>>& dataSource() const { return dataSource_; }
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

    void requestSearchApp();
    void backBtnAction(platform::Button& sender) override;

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
    void beatDownloadWithSearchResultList(long long index) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void openApp(long long index);

    std::string keyId_;
    std::string key_;
    std::string tradeName_;
    std::string titleName_;
    std::vector<std::shared_ptr<AppListDATAS>> dataSource_;
    std::shared_ptr<platform::TableView> tableView_;
};

}  // namespace marlevo
