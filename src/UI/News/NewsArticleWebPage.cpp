/*
 * Runs the article's web view and its loading indicator as the view's delegate, counting the loads
 * still running in loadCount_. load resets the count, each start raises it, and each finish or
 * failure lowers it. The first start hides the page and starts the indicator; the end that brings
 * the count back to zero stops the indicator and fades the page in. makeIndicator and makeWebView
 * must run before load and before any delegate callback, since those use both views without
 * checks.
 */
#include "src/UI/News/NewsArticleWebPage.h"

#include "platform/net/Url.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Animation.h"
#include "platform/ui/WebView.h"

namespace marlevo {

namespace {

constexpr double kWebIndicatorRaise = 64;
constexpr double kWebFadeIn = 0.4;

}  // namespace

void NewsArticleWebPage::makeIndicator(platform::View& host) {
    indicator_ = platform::View::make<platform::ActivityIndicator>(platform::ActivityIndicatorStyle::Gray);
    indicator_->sizeToFit();
    const platform::Point centre = host.center();
    indicator_->setCenter(platform::Point(centre.x, centre.y - kWebIndicatorRaise));
    indicator_->setHidesWhenStopped(true);
    host.addSubview(indicator_);
}

void NewsArticleWebPage::makeWebView(platform::Rect frame) {
    webView_ = platform::View::make<platform::WebView>(frame);
    // shared_from_this needs the page to be owned by a std::shared_ptr already; the web view is
    // handed only a weak reference to it.
    webView_->setDelegate(std::weak_ptr<platform::WebViewDelegate>(shared_from_this()));
    webView_->setScalesPageToFit(false);
    webView_->setScrollEnabled(true);
}

void NewsArticleWebPage::load(const std::string& url) {
    loadCount_ = 0;
    webView_->loadRequest(url);
}

void NewsArticleWebPage::settle() {
    // Shows the page at once without the fade and leaves loadCount_ unchanged, so a later end can
    // still stop the indicator and fade in again.
    indicator_->stopAnimating();
    webView_->setAlpha(1);
}

bool NewsArticleWebPage::shouldStartLoadWithRequest(platform::WebView& /*webView*/, const std::string& url,
                                                    platform::WebNavigationType /*type*/) {
    return platform::Url::isHttp(url);
}

void NewsArticleWebPage::webViewDidStartLoad(platform::WebView& /*webView*/) {
    // Only the first start of a round hides the page; later starts, such as a frame's load, just
    // add to the count.
    if (loadCount_ == 0) {
        indicator_->startAnimating();
        webView_->setAlpha(0);
    }
    ++loadCount_;
}

void NewsArticleWebPage::webViewDidFinishLoad(platform::WebView& webView) {
    // A finished load takes the same path as a failed one, so either kind of end counts down the
    // wait.
    didFailLoadWithError(webView, platform::WebError{});
}

void NewsArticleWebPage::didFailLoadWithError(platform::WebView& /*webView*/,
                                              const platform::WebError& /*error*/) {
    // A load that ends after the count was reset belongs to a page no longer shown.
    if (loadCount_ == 0) {
        return;
    }
    --loadCount_;
    if (loadCount_ == 0) {
        indicator_->stopAnimating();
        // The animation holds the web view weakly, so a view released during the 0.4 s fade is not
        // kept alive by it.
        std::weak_ptr<platform::WebView> web = webView_;
        platform::Animation::animate(kWebFadeIn, [web] {
            if (auto shown = web.lock()) {
                shown->setAlpha(1);
            }
        });
    }
}

}  // namespace marlevo
