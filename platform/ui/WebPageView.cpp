/*
 * Hands drawing of the page view to its web view, and draws nothing once that back reference is
 * cleared.
 */
#include "platform/ui/WebPageView.h"

#include "platform/ui/WebView.h"

namespace platform {

WebPageView::WebPageView(Rect frame) : View(frame) {}

void WebPageView::draw(Painter& painter) const {
    if (webView_ != nullptr) {
        webView_->drawPage(painter);
    }
}

}  // namespace platform
