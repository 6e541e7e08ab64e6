#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

namespace platform {
class ScrollView;
}

namespace marlevo {

class AppDetailInfoView;

// The detail page of the app screen: a table as high as its content (the root table scrolls it)
// with two rows, the screenshots side by side (300 points high) and the information block (type,
// version, update time, description). The page is the table's data source and delegate; its
// table is made by build.
class AppDetailPage : public platform::TableViewDataSource,
                      public platform::TableViewDelegate,
                      public std::enable_shared_from_this<AppDetailPage> {
public:
    static constexpr double kWidth = 320;
    static constexpr double kScreenshotsHeight = 300;

    // Makes the table in the frame; the screenshots lie on the background given.
    void build(platform::Rect frame, std::optional<platform::Color> background);

    // None before build.
    const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }
    // None before the first screenshots are shown.
    const std::shared_ptr<platform::ScrollView>& screenshotsView() const { return screenshotsView_; }
    // None before the first detail reply or the first showing of its row.
    const std::shared_ptr<AppDetailInfoView>& infoView() const { return infoView_; }
    const std::vector<std::string>& screenshots() const { return screenshots_; }

    // Shows the detail reply's type, version, update time, description and screenshots.
    void applyDetail(const platform::Value& reply);

    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;

private:
    void makeInfoView();
    void applyInfo(const platform::Value& reply);
    void makeScreenshotsView();

    std::shared_ptr<platform::TableView> tableView_;
    std::shared_ptr<platform::ScrollView> screenshotsView_;
    std::shared_ptr<AppDetailInfoView> infoView_;
    std::vector<std::string> screenshots_;
    std::optional<platform::Color> background_;
};

}  // namespace marlevo
