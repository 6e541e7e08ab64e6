#pragma once

#include <memory>

#include "src/App/Base/BaseViewController.h"

namespace marlevo {

class AppListDATAS;

// The screen of one application listed on the platform, opened by pushing it with the
// application's record. For now it shows its title and a back button.
class AppDetailViewController : public BaseViewController {
public:
    static constexpr char kTitle[] = "详情";

    // The record given by the opener; set before the screen is pushed.
    const std::shared_ptr<AppListDATAS>& appListData() const { return appListData_; }
    void setAppListData(std::shared_ptr<AppListDATAS> appListData) { appListData_ = std::move(appListData); }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<AppListDATAS> appListData_;
};

}  // namespace marlevo
