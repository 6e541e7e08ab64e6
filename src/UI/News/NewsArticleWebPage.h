#pragma once

#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/WebViewDelegate.h"

namespace platform {
class ActivityIndicator;
class WebView;
}  // namespace platform

namespace marlevo {

// The article page of the article screen: the web view, and the grey indicator that turns (and
// keeps the page hidden) until every load the page started has ended, when the page fades in
// (0.4 s). Only http and https addresses are followed. It is the web view's delegate.
class NewsArticleWebPage : public platform::WebViewDelegate,
                           public std::enable_shared_from_this<NewsArticleWebPage> {
public:
    // The indicator, centred 64 points above the host's centre.
    void makeIndicator(platform::View& host);
    // The web view in the frame.
    void makeWebView(platform::Rect frame);

    const std::shared_ptr<platform::WebView>& webView() const { return webView_; }
    const std::shared_ptr<platform::ActivityIndicator>& indicator() const { return indicator_; }
    // The loads started and not yet ended.
    int loadCount() const { return loadCount_; }

    // Loads the address; whatever the loads before it left counts no more.
    void load(const std::string& url);
    // Stops the indicator and shows the page.
    void settle();

    bool shouldStartLoadWithRequest(platform::WebView& webView, const std::string& url,
                                    platform::WebNavigationType type) override;
    void webViewDidStartLoad(platform::WebView& webView) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void didFailLoadWithError(platform::WebView& webView, const platform::WebError& error) override;

private:
    std::shared_ptr<platform::WebView> webView_;
    std::shared_ptr<platform::ActivityIndicator> indicator_;
    int loadCount_ = 0;
};

}  // namespace marlevo
