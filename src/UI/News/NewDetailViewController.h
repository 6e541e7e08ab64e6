#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/services/ShareTypes.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "src/Core/Net/ReplyOutcome.h"
#include "src/UI/Base/BaseViewController.h"
#include "src/UI/Base/DetailShareMenu.h"
#include "src/UI/Base/DetailToggle.h"
#include "src/UI/Base/PartMember.h"
#include "src/UI/News/NewsArticleState.h"
#include "src/UI/News/NewsArticleWebPage.h"
#include "src/UI/News/NewsCommentsPage.h"
#include "src/UI/News/NewsDetailInputViewDelegate.h"
#include "src/UI/News/NewsDetailToolsViewDelegate.h"
#include "src/UI/News/NewsReactionPanel.h"
#include "src/UI/News/NewsReactions.h"

namespace platform {
class ActivityIndicator;
class Button;
class Label;
class NavigationController;
class ScrollView;
class SharePanel;
class SharePanelButton;
class WebView;
}  // namespace platform

namespace marlevo {

class HomeListDATAS;
class NewsCommonDATAS;
class NewsDetailInputView;
class NewsDetailToolsView;

// The article screen. Under the navigation bar (the section as title, a back item, the share
// button) two pages side by side: the article's web page, and its comments under the like and
// dislike buttons. The tool bar at the bottom opens the comment input and switches pages.
//
// The opener gives it the article's record (setHomeListData) and pushes it; the screen keeps that
// record and writes the user's state into it. Each time it comes on screen it loads the page
// (the base URL, "article_view?id=" and the id, percent-encoded), the state, the counters and the
// first comments; an article without an id gets none of them. Reactions: like or dislike once,
// favourite and follow (behind the login), comments (behind the login, on articles that take
// them), and sharing from the panel "更多" to Sina Weibo (through the edit view), WeChat friends
// and moments and QQ friends.
//
// The screen wires its parts together: the web page (NewsArticleWebPage), the comments page
// (NewsCommentsPage) under the like and dislike (NewsReactions), the reader's state with the
// favourite and follow toggles (NewsArticleState), and what a share sends (NewsArticleShare).
class NewDetailViewController : public BaseViewController,
                                public platform::ScrollViewDelegate,
                                public DetailShareSource,
                                public NewsDetailToolsViewDelegate,
                                public NewsDetailInputViewDelegate {
public:
    static constexpr char kDefaultTitle[] = "行情评论";
    static constexpr char kPageViewName[] = "资讯详情";
    static constexpr char kCommentsTitle[] = "评论";
    static constexpr char kArticleTitle[] = "原文";
    static constexpr char kZanTitle[] = "赞";
    static constexpr char kCaiTitle[] = "踩";
    static constexpr char kMoreImage[] = "geng_duo";

    NewDetailViewController();
    ~NewDetailViewController() override;

    // The article's record; set by the opener before the screen is pushed.
    const std::shared_ptr<HomeListDATAS>& homeListData() const { return homeListData_; }
    void setHomeListData(std::shared_ptr<HomeListDATAS> record) { homeListData_ = std::move(record); }

    // The views, once the view has loaded.
    const std::shared_ptr<platform::ScrollView>& detailInfoScrollView() const {
        return detailInfoScrollView_;
    }
    const std::shared_ptr<platform::WebView>& detailContentWebView() const { return articlePage_->webView(); }
    const std::shared_ptr<NewsReactionPanel>& detailInfoView() const {
        return partMember(reactions_, &NewsReactions::panel);
    }
    const std::shared_ptr<platform::Button>& detailZanBtn() const {
        return partMember(detailInfoView(), &NewsReactionPanel::likeButton);
    }
    const std::shared_ptr<platform::Label>& detailZanLabel() const {
        return partMember(detailInfoView(), &NewsReactionPanel::likeLabel);
    }
    const std::shared_ptr<platform::Button>& detailCaiBtn() const {
        return partMember(detailInfoView(), &NewsReactionPanel::dislikeButton);
    }
    const std::shared_ptr<platform::Label>& detailCaiLabel() const {
        return partMember(detailInfoView(), &NewsReactionPanel::dislikeLabel);
    }
    const std::shared_ptr<platform::TableView>& tableView() const { return commentsPage_->tableView(); }
    // The comments page: the comment table's data source and delegate.
    const std::shared_ptr<NewsCommentsPage>& commentsPage() const { return commentsPage_; }
    const std::shared_ptr<NewsDetailToolsView>& detailToolsView() const { return detailToolsView_; }
    const std::shared_ptr<NewsDetailInputView>& detailInputView() const { return detailInputView_; }
    const std::shared_ptr<platform::ActivityIndicator>& activity() const { return articlePage_->indicator(); }
    const std::shared_ptr<platform::SharePanel>& activityView() const {
        return partMember(shareMenu_, &DetailShareMenu::panel);
    }
    const std::shared_ptr<platform::SharePanelButton>& guanZhuBtn() const {
        return partMember(partMember(state_, &NewsArticleState::follow), &DetailToggle::button);
    }
    const std::shared_ptr<platform::SharePanelButton>& shouCangBtn() const {
        return partMember(partMember(state_, &NewsArticleState::favourite), &DetailToggle::button);
    }
    const std::shared_ptr<platform::SharePanelButton>& qqFriends() const {
        return partMember(shareMenu_, &DetailShareMenu::qqFriends);
    }
    const std::shared_ptr<platform::SharePanelButton>& wxWeibo() const {
        return partMember(shareMenu_, &DetailShareMenu::wxWeibo);
    }
    const std::shared_ptr<platform::SharePanelButton>& wxFriends() const {
        return partMember(shareMenu_, &DetailShareMenu::wxFriends);
    }
    const std::shared_ptr<platform::SharePanelButton>& sinaWeibo() const {
        return partMember(shareMenu_, &DetailShareMenu::sinaWeibo);
    }

    long long currentPage() const { return currentPage_; }
    bool canComment() const { return !state_ || state_->canComment(); }
    int commentCount() const { return commentCount_; }
    int webLoadCount() const { return articlePage_->loadCount(); }
    // The article page: the web view's delegate.
    const std::shared_ptr<NewsArticleWebPage>& articlePage() const { return articlePage_; }
    const std::vector<std::shared_ptr<NewsCommonDATAS>>& commonsDatasArr() const {
        return commentsPage_->comments();
    }

    // The article page's address: the base URL, "article_view?id=" and the id, percent-encoded;
    // none without an id or a base URL.
    std::optional<std::string> articleUrl() const;
    // The share link: the article page's address and "&share=Y&source=iPhone".
    std::optional<std::string> appendURL() const;

    // Whether the user is logged in; when not, the login screen comes up (modally, in its own
    // navigation controller) and the action that asked does not go on.
    bool isLogin();
    void backBtnAction(platform::Button& sender) override;
    void moreBtnAction();

    // State and reactions.
    void optionNewsDetailStateWithHomeData(const std::shared_ptr<HomeListDATAS>& record);
    void requestNewDetailState();
    void requestNewDetailNumberCountData();
    void zanBtnAction();
    void caiBtnAction();
    void requestZanCaiWith(const std::string& type);
    void requestShouCang(bool add);
    void requestGuanZhu(bool follow);
    void requestGuanZhuOrShareScore(const std::string& kind, const std::string& articleId);
    std::string pingLunBtnTitle() const;

    // Comments.
    void requestCommonListDatasIsPre(bool isPre);
    void footerRereshing();
    void sendCommonWithContent(const std::string& content);
    void cancelKeyBoard();

    // The tool bar and the input bar.
    void inputAction() override;
    void toolsBtnAction(platform::Button& toggle) override;
    void cancelAction() override;
    void commitAction() override;

    // The pages.
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(platform::ScrollView& scrollView, platform::Point velocity,
                                   platform::Point& targetContentOffset) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    // What the share panel shares: nothing without the article's address.
    std::optional<platform::ShareContent> shareContentFor(platform::ShareTarget target) override;
    // Every successful share earns the user a score.
    void shareFinished(const platform::ShareResult& result, bool throughEditView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void optionNavItem();
    void optionNewDetailInfoView();
    void makeShareButtons();
    void loadArticlePage();
    void switchToPage(long long page);

    // State.
    void applyState(const platform::Value& reply);
    void applyCounters(const platform::Value& reply);
    void changeShouCangBtnStateWith(bool favourite);
    void changeGuanZhuBtnStateWith(bool followed);
    void showFailure();

    // Comments.
    void postReply(const ReplyOutcome& outcome);

    // The record's id; "" when there is none.
    std::string articleId() const;
    double navigationBarHeight() const;
    void showText(const std::string& text);

    std::shared_ptr<HomeListDATAS> homeListData_;
    std::shared_ptr<platform::ScrollView> detailInfoScrollView_;
    long long currentPage_ = 0;
    const std::shared_ptr<NewsArticleWebPage> articlePage_;
    std::shared_ptr<NewsReactions> reactions_;
    const std::shared_ptr<NewsCommentsPage> commentsPage_;
    std::shared_ptr<NewsDetailToolsView> detailToolsView_;
    std::shared_ptr<NewsDetailInputView> detailInputView_;
    int commentCount_ = 0;
    std::shared_ptr<DetailShareMenu> shareMenu_;
    std::shared_ptr<NewsArticleState> state_;
};

}  // namespace marlevo
