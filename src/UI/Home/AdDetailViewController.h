#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/WebViewDelegate.h"
#include "src/UI/Base/BaseViewController.h"

namespace platform {
class WebView;
}

namespace marlevo {

// The web page at an advertisement's address, under a back button. Each time the loads under way
// (the page and its frames) come back to none on a finish, an alert "加载完成" says so. Only http
// and https addresses are loaded; any other leaves the page empty.
class AdDetailViewController : public BaseViewController, public platform::WebViewDelegate {
public:
    static constexpr char kLoadedMessage[] = "加载完成";
    static constexpr char kCancelTitle[] = "取消";
    static constexpr char kOkTitle[] = "确定";

    const std::optional<std::string>& adURL() const { return adURL_; }
    void setAdURL(std::optional<std::string> url) { adURL_ = std::move(url); }
    const std::shared_ptr<platform::WebView>& contentWebView() const { return contentWebView_; }
    int webLoadCount() const { return webLoadCount_; }

    void backBtnAction(platform::Button& sender) override;

    bool shouldStartLoadWithRequest(platform::WebView& webView, const std::string& url,
                                    platform::WebNavigationType type) override;
    void webViewDidStartLoad(platform::WebView& webView) override;
    void webViewDidFinishLoad(platform::WebView& webView) override;
    void didFailLoadWithError(platform::WebView& webView, const platform::WebError& error) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void optionAdWebView();

    std::optional<std::string> adURL_;
    std::shared_ptr<platform::WebView> contentWebView_;
    int webLoadCount_ = 0;
};

}  // namespace marlevo
