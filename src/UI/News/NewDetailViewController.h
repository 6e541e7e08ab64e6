#pragma once

#include <memory>

#include "src/App/Base/BaseViewController.h"

namespace marlevo {

class HomeListDATAS;

// The article screen. An opener creates it, gives it the article's record with setHomeListData
// and pushes it. So far it shows the article's section as its title ("行情评论" when the record
// has none), a back item that pops it, hides the tab bar while it is about to show, and marks the
// article read (saved at once) when it has left the screen.
class NewDetailViewController : public BaseViewController {
public:
    static constexpr char kDefaultTitle[] = "行情评论";

    const std::shared_ptr<HomeListDATAS>& homeListData() const { return homeListData_; }
    void setHomeListData(std::shared_ptr<HomeListDATAS> data) { homeListData_ = std::move(data); }

    void backBtnAction(platform::Button& sender) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<HomeListDATAS> homeListData_;
};

}  // namespace marlevo
