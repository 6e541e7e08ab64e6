#pragma once

#include <string>

namespace platform {

class WebView;

// Why a load of a web view failed.
struct WebError {
    enum class Kind {
        Cancelled,      // a newer page load or stopLoading replaced it
        RefusedScheme,  // not an http or https address; nothing was fetched
        RefusedByDelegate,
        Network,  // no page came: the server could not be reached, or answered with an error
    };
    Kind kind = Kind::Network;
    std::string description;
};

// How a load came about.
enum class WebNavigationType { LinkClicked, Other };

// Told of a web view's loads, on the main loop. Every load that started (the page, and each of its
// frames) ends with exactly one finish or fail, in the platform's order: the page starts, its
// frames start once the page has arrived, each frame ends, and the page ends last.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;

    // Asked before the page, a frame or a followed link is fetched; false refuses it.
    virtual bool shouldStartLoadWithRequest(WebView&, const std::string& /*url*/, WebNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void didFailLoadWithError(WebView&, const WebError&) {}
};

}  // namespace platform
