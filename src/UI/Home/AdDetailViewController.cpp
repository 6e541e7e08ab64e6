/*
 * Shows an advertisement's web page in the area above the navigation bar, and acts as the web
 * view's delegate. viewDidLoad adds the back button, builds the web view and loads adURL_. The
 * start, finish and fail callbacks keep webLoadCount_, the number of loads under way. A finish
 * that brings the count to zero raises the alert.
 */
#include "src/UI/Home/AdDetailViewController.h"

#include <algorithm>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebView.h"
#include "src/UI/Base/TabBarHost.h"

namespace marlevo {

namespace {}  // namespace

void AdDetailViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    TabBarHost::hideFilterView(true, true);
}

void AdDetailViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    // The count starts at none before the web view exists to report any load.
    webLoadCount_ = 0;
    addBackNavItem();
    optionAdWebView();
}

void AdDetailViewController::optionAdWebView() {
    const platform::Rect bounds = view()->bounds();
    contentWebView_ = platform::View::make<platform::WebView>(
        platform::Rect(0, 0, bounds.width(), bounds.height() - platform::NavigationBar::defaultHeight()));
    // The web view holds the screen only weakly, so it does not keep the screen alive.
    auto self = platform::weakSelf(this).lock();
    contentWebView_->setDelegate(std::weak_ptr<platform::WebViewDelegate>(self));
    contentWebView_->setScalesPageToFit(false);
    contentWebView_->setScrollEnabled(true);
    contentWebView_->setBounces(false);
    view()->addSubview(contentWebView_);
    // With no address set, the page stays empty. A non-http address is refused here, and also by
    // shouldStartLoadWithRequest.
    if (adURL_) {
        if (!platform::Url::isHttp(*adURL_)) {
            platform::Log::warning("AdDetailViewController: the address is not http or https; not loaded");
            return;
        }
        contentWebView_->loadRequest(*adURL_);
    }
}

bool AdDetailViewController::shouldStartLoadWithRequest(platform::WebView& /*webView*/,
                                                        const std::string& url,
                                                        platform::WebNavigationType /*type*/) {
    // This applies to every navigation, links inside the page included, so the page never moves to
    // an address other than http or https.
    return platform::Url::isHttp(url);
}

void AdDetailViewController::webViewDidStartLoad(platform::WebView& /*webView*/) {
    ++webLoadCount_;
}

void AdDetailViewController::webViewDidFinishLoad(platform::WebView& /*webView*/) {
    // Clamped at zero, so a finish with no counted start still reads zero and raises the alert.
    // For example, page start gives 1, frame start 2, frame finish 1, and page finish 0, which
    // shows the alert.
    webLoadCount_ = std::max(0, webLoadCount_ - 1);
    if (webLoadCount_ == 0) {
        // No delegate: both buttons only close it.
        auto alert = platform::View::make<platform::AlertView>(
            "", kLoadedMessage, std::weak_ptr<platform::AlertViewDelegate>(), std::string(kCancelTitle),
            std::vector<std::string>{kOkTitle});
        alert->show();
    }
}

void AdDetailViewController::didFailLoadWithError(platform::WebView& /*webView*/,
                                                  const platform::WebError& /*error*/) {
    // A failed load lowers the count without an alert, so if the last load fails, no alert is
    // shown.
    webLoadCount_ = std::max(0, webLoadCount_ - 1);
}

void AdDetailViewController::backBtnAction(platform::Button& /*sender*/) {
    // Outside a navigation controller, the button does nothing.
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

}  // namespace marlevo
