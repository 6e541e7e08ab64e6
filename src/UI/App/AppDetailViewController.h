#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ScopedTimer.h"
#include "platform/foundation/Value.h"
#include "platform/services/ShareTypes.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/UI/App/AppCommentEntry.h"
#include "src/UI/App/AppDetailHeadView.h"
#include "src/UI/App/AppDetailPage.h"
#include "src/UI/App/AppDetailPageBar.h"
#include "src/UI/App/AppDetailPages.h"
#include "src/UI/App/AppDetailSummary.h"
#include "src/UI/App/AppRatingStatsView.h"
#include "src/UI/App/AppRatingsPage.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/Base/DetailShareMenu.h"
#include "src/UI/Base/DetailToggle.h"
#include "src/UI/Base/KeyboardComposerView.h"
#include "src/UI/Base/PartMember.h"

namespace platform {
class Button;
class GradientProgressBar;
class ImageView;
class Label;
class ScrollView;
class SharePanel;
class SharePanelButton;
}  // namespace platform

namespace marlevo {

class AppDetailInfoView;
class AppListDATAS;
class AppStarsView;
class CommentListDATAS;
class RatingBar;

// The screen of one application listed on the platform. Under the navigation bar (title "详情",
// back, search and share) a table whose header (logo, name, stars, downloads, source) scrolls
// away under the pinned page bar "详情" / "评价"; its one row holds both pages side by side: the
// detail page (screenshots, then type, version, update time and description) and the ratings
// page (the rating statistics, then the latest comments). The footer button reads "下载" on the
// detail page and "我来评价" on the ratings page.
//
// The opener gives it the application's record and pushes it. Every time it comes on screen it
// asks for the detail ("KVR3102"), the statistics ("KVR3106") and the first 20 comments
// ("KVR3103"), and applies each reply as it comes. "下载" hands the download address (the record's,
// else the detail reply's "URL") to the system when it is an http, https, itms-services or
// itms-apps address and counts the download. Sharing (to Sina Weibo through the edit view, WeChat
// friends and moments and QQ friends) waits for the first detail reply; the favourite and the
// comment entry need a login. A comment's text and stars stay until the server has taken it.
//
// The screen wires its parts together: the header (AppDetailHeadView), the page bar
// (AppDetailPageBar), the two pages side by side (AppDetailPages: AppDetailPage, AppRatingsPage,
// the statistics an AppRatingStatsView), what the detail reply says (AppDetailSummary), the
// favourite (DetailToggle) and the comment entry riding the keyboard (AppCommentEntry). The root
// table, one row holding both pages, is its own.
class AppDetailViewController : public BaseViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate,
                                public DetailShareSource {
public:
    static constexpr char kTitle[] = "详情";
    static constexpr char kPageViewName[] = "应用详情";
    static constexpr double kPageWidth = 320;

    AppDetailViewController();
    ~AppDetailViewController() override;

    // The record given by the opener; set before the screen is pushed.
    const std::shared_ptr<AppListDATAS>& appListData() const { return appListData_; }
    void setAppListData(std::shared_ptr<AppListDATAS> appListData) { appListData_ = std::move(appListData); }

    // 0 the detail page, 1 the ratings page.
    std::int64_t currentTablePage() const { return currentTablePage_; }
    void setCurrentTablePage(std::int64_t page);

    // The views, once the view has loaded (the pages once the root row has been shown).
    const std::shared_ptr<platform::TableView>& rootTableView() const { return rootTableView_; }
    const std::shared_ptr<platform::ScrollView>& rootScrollView() const { return pages_.scrollView(); }
    const std::shared_ptr<platform::TableView>& detailTableView() const { return detailPage_->tableView(); }
    const std::shared_ptr<platform::ScrollView>& detailScrollView() const {
        return detailPage_->screenshotsView();
    }
    const std::shared_ptr<AppDetailInfoView>& detailInfoView() const { return detailPage_->infoView(); }
    const std::shared_ptr<AppDetailHeadView>& headView() const { return headView_; }
    const std::shared_ptr<platform::ImageView>& headIconImgView() const {
        return partMember(headView_, &AppDetailHeadView::iconView);
    }
    const std::shared_ptr<AppStarsView>& headStarView() const {
        return partMember(headView_, &AppDetailHeadView::starView);
    }
    const std::shared_ptr<platform::Label>& headTitleLabel() const {
        return partMember(headView_, &AppDetailHeadView::titleLabel);
    }
    const std::shared_ptr<platform::Label>& headDownNumLabel() const {
        return partMember(headView_, &AppDetailHeadView::downloadsLabel);
    }
    const std::shared_ptr<platform::Label>& headCompanyLabel() const {
        return partMember(headView_, &AppDetailHeadView::sourceLabel);
    }
    const std::shared_ptr<AppDetailPageBar>& sectionHeaderView() const { return sectionHeaderView_; }
    const std::shared_ptr<platform::Button>& detailSegmentBtn() const {
        return partMember(sectionHeaderView_, &AppDetailPageBar::detailButton);
    }
    const std::shared_ptr<platform::Button>& appraiseSegmentBtn() const {
        return partMember(sectionHeaderView_, &AppDetailPageBar::ratingsButton);
    }
    const std::shared_ptr<platform::ImageView>& selectedLineImgView() const {
        return partMember(sectionHeaderView_, &AppDetailPageBar::marker);
    }
    const std::shared_ptr<platform::View>& footView() const { return footView_; }
    const std::shared_ptr<platform::Button>& footBtn() const { return footBtn_; }
    const std::shared_ptr<platform::SharePanel>& activityView() const {
        return partMember(shareMenu_, &DetailShareMenu::panel);
    }
    const std::shared_ptr<platform::SharePanelButton>& shouCangBtn() const {
        return partMember(favourite_, &DetailToggle::button);
    }

    // The ratings page, its statistics and the comment entry.
    const std::shared_ptr<platform::TableView>& appraiseTableView() const {
        return ratingsPage_->tableView();
    }
    std::shared_ptr<platform::View> appraiseTableHeadView() const { return ratingsPage_->statsView(); }
    const std::shared_ptr<platform::Label>& lbTongjiFen() const {
        return partMember(ratingsPage_->statsView(), &AppRatingStatsView::scoreLabel);
    }
    const std::shared_ptr<platform::Label>& lbTongjiPeople() const {
        return partMember(ratingsPage_->statsView(), &AppRatingStatsView::peopleLabel);
    }
    const std::shared_ptr<AppStarsView>& tongJiStarView() const {
        return partMember(ratingsPage_->statsView(), &AppRatingStatsView::starView);
    }
    // The grade bars and their percentages, from 力荐 ("SCORE5") down to 很差 ("SCORE1").
    const std::vector<std::shared_ptr<platform::GradientProgressBar>>& gradeBars() const {
        return partMember(ratingsPage_->statsView(), &AppRatingStatsView::gradeBars);
    }
    const std::vector<std::shared_ptr<platform::Label>>& gradeLabels() const {
        return partMember(ratingsPage_->statsView(), &AppRatingStatsView::gradeLabels);
    }
    const std::vector<std::shared_ptr<CommentListDATAS>>& commentListData() const {
        return ratingsPage_->comments();
    }
    const std::shared_ptr<KeyboardComposerView>& commentView() const {
        return partMember(commentEntry_, &AppCommentEntry::composer);
    }
    const std::shared_ptr<RatingBar>& starBar() const {
        return partMember(commentEntry_, &AppCommentEntry::starBar);
    }
    const std::shared_ptr<platform::TextView>& commentTextView() const;

    // What the detail reply gave.
    const std::vector<std::string>& scrollImgArr() const { return detailPage_->screenshots(); }
    const std::string& shouCangStatus() const { return summary_.favouriteStatus(); }
    const std::string& appName() const { return summary_.name(); }
    const std::string& twoDimensionCodeUrl() const { return summary_.codeUrl(); }
    const std::string& appId() const { return summary_.id(); }

    // The share link: the base URL, "appShareAction?id=" and the application's id from the detail
    // reply, percent-encoded; none before the first detail reply.
    std::optional<std::string> shareLink() const;
    // The address "下载" opens: the record's, else the detail reply's; none when neither has one.
    std::optional<std::string> downloadAddress() const;

    // Requests.
    void requestAppDetailInfo();
    void requestAppOtherData();
    void requestAppCommentList();
    void requestShouCang(bool add);
    void requestDownloadData();
    void requestSendComment();

    // Actions.
    void backBtnAction(platform::Button& sender) override;
    // Tag 0 opens the search screen, tag 1 the share panel.
    void moreBtnAction(platform::Button& sender);
    void footBtnAction();
    void detailBtnAction();
    void appraiseBtnAction();
    void quXiaoBtnAction();
    void tiJiaoBtnAction();
    void cancelKeyBoard();
    // Whether the user is logged in; when not, the login screen comes up (modally, in its own
    // navigation controller) and the action that asked does not go on.
    bool isLogin();
    static bool isShouCang(const std::string& status);
    void changeShouCangBtnStateWith(bool favourite);
    void resetRootScrollViewFrame();

    // The root table: one row holding both pages, under the page bar.
    int numberOfRowsInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& tableView,
                                                                   platform::IndexPath indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& tableView,
                                                  platform::IndexPath indexPath) override;
    std::optional<double> heightForHeaderInSection(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeaderInSection(platform::TableView& tableView,
                                                           int section) override;
    void didSelectRowAtIndexPath(platform::TableView& tableView, platform::IndexPath indexPath) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    // What the share panel shares: nothing before the first detail reply.
    std::optional<platform::ShareContent> shareContentFor(platform::ShareTarget target) override;
    void shareFinished(const platform::ShareResult& result, bool throughEditView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    // Building.
    void optionNavItem();
    void optionMoreBtns();
    void optionHeadView();
    void optionRootTableView();
    void optionFootView();
    void optionCommentView();
    void optionRootScrollView();
    std::shared_ptr<platform::View> optionRootTableSectionHeadView();
    void changeSelectState();
    void showPageFromItsTop();
    // Fits the pages and the root table to their content 0.3 s later.
    void refitLater(platform::ScopedTimer& timer);

    // Replies.
    void applyDetail(const platform::Value& reply);
    void optionTongJiWithData(const platform::Value& reply);
    void postReply(const ReplyOutcome& outcome);

    // The record's id; "" when there is none.
    std::string objectId() const;
    double navigationBarHeight() const;
    void showText(const std::string& text);

    std::shared_ptr<AppListDATAS> appListData_;
    std::int64_t currentTablePage_ = 0;
    std::shared_ptr<platform::TableView> rootTableView_;
    std::shared_ptr<AppDetailHeadView> headView_;
    std::shared_ptr<AppDetailPageBar> sectionHeaderView_;
    std::shared_ptr<platform::View> footView_;
    std::shared_ptr<platform::Button> footBtn_;
    std::shared_ptr<platform::Button> searchBtn_;
    std::shared_ptr<platform::Button> shareBtn_;
    const std::shared_ptr<AppDetailPage> detailPage_;
    const std::shared_ptr<AppRatingsPage> ratingsPage_;
    AppDetailPages pages_;

    // What the detail replies said; the share actions wait for the first.
    AppDetailSummary summary_;
    // The base URL and "appShareAction?id=", read while the screen is built; none without a base.
    std::optional<std::string> shareLinkBase_;

    std::shared_ptr<DetailShareMenu> shareMenu_;
    std::shared_ptr<DetailToggle> favourite_;

    std::shared_ptr<AppCommentEntry> commentEntry_;

    // The refits 0.3 s after a detail reply and after a comments reply.
    platform::ScopedTimer detailRefit_;
    platform::ScopedTimer commentsRefit_;
};

}  // namespace marlevo
