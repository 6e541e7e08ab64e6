#pragma once

#include "platform/ui/View.h"

namespace platform {

class WebView;

// The page of a web view, inside the web view's scroll view: as high as the page (at least as the
// web view), it draws what the web view has laid out. The web view that made it owns it and
// clears the back reference when it goes.
class WebPageView : public View {
public:
    explicit WebPageView(Rect frame = {});

    void setWebView(const WebView* webView) { webView_ = webView; }

    void draw(Painter& painter) const override;

private:
    const WebView* webView_ = nullptr;
};

}  // namespace platform
