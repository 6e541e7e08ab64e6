#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/HtmlDocument.h"
#include "platform/ui/Picture.h"
#include "platform/ui/View.h"
#include "platform/ui/WebPageLayout.h"
#include "platform/ui/WebViewDelegate.h"

namespace platform {

class HttpRequestManager;
class ScrollView;
class TapGestureRecognizer;
class WebPageView;

// A view that shows a web page: the page and its frames are fetched with GET over the HTTP client
// (http and https only) and read with an HTML parser. Its text (pageText) is the title, the blocks
// of text and the links, numbered from 1, each frame's text after the page's own.
//
// It draws the body as its style sheets and style attributes say (HtmlDocument, WebPageLayout):
// never the title, links in place in their colour, pictures fetched with the image loader (http
// and https only; a placeholder while they load, when they fail, and for a picture of more than
// kMaxPicturePixels pixels, whose pixels are never decoded). No script runs. A tap on a link's text
// or picture follows it as followLink does. Pictures load on their own: they are no loads of the
// delegate's.
//
// The page scrolls in the web view's scroll view (scrollView), which fills the web view: its
// content is the whole page laid out at the web view's width (as far as kMaxPageHeight), so a
// drag, or an offset set by code, shows the rest of a long page. A new page starts at the top.
//
// Loads: loadRequest asks the delegate, then reports the page's start; when the page has come,
// each frame is asked for and started, and the page finishes after the last of its frames has
// ended. A new page load cancels the one in flight: every load of it that has started and not
// ended fails at once with a Cancelled error, and its replies are dropped. An address that is not
// http or https is refused (false, and nothing is reported). Main thread only.
class WebView : public View {
public:
    explicit WebView(Rect frame = {});
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
    // The scroll view the page scrolls in; the two below are its own settings.
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }
    bool isScrollEnabled() const;
    void setScrollEnabled(bool enabled);
    bool bounces() const;
    void setBounces(bool bounces);

    // Starts loading the page at the address; false (nothing started) when it is not an http or
    // https URL or the delegate refused it.
    bool loadRequest(const std::string& url);
    // Cancels the loads in flight (each fails as cancelled).
    void stopLoading();
    bool isLoading() const { return !inFlight_.empty(); }

    // The address of the page last asked for ("" before any).
    const std::string& url() const { return url_; }
    // What the page (and its frames, once arrived) say.
    const std::string& title() const { return document_.title; }
    const std::vector<std::string>& paragraphs() const { return document_.paragraphs; }
    const std::vector<HtmlLink>& links() const { return document_.links; }
    // The addresses of the page's pictures, and how many of them have come.
    const std::vector<std::string>& imageUrls() const { return document_.images; }
    std::size_t loadedImageCount() const { return pictures_.size(); }
    // The page as text: its title, its blocks and its links as "[N] text", a line each.
    std::string pageText() const;
    // Follows link N (from 1) as a tap would: the delegate is asked with LinkClicked. False when
    // there is no such link or the load was refused.
    bool followLink(std::size_t number);

    static constexpr double kMaxPicturePixels = 4096.0 * 4096.0;
    // How far down a page is laid out, and scrolls; what starts below is not shown.
    static constexpr double kMaxPageHeight = 100000;

    // The scroll view over the whole web view, the page as high as its layout.
    void layoutSubviews() override;
    // A drag up or down (or sideways on a page wider than the view) scrolls the page.
    bool acceptDrag(Point translation, Point velocity, int steps) override;
    // "(web page: TITLE)", or "(web page loading)" while the page has not come.
    void describeOnScreen(ScreenDescription& screen) const override;

protected:
    std::string descriptionDetails() const override;

private:
    struct Load {
        std::size_t id;
        bool isPage;
    };

    // Takes the address by value: it may be one of the links of the page it replaces.
    bool startPage(std::string url, WebNavigationType type);
    void fetch(const Load& load, const std::string& url);
    void pageArrived(std::size_t id, const std::string& bytes);
    void frameArrived(std::size_t id, const std::string& bytes);
    void loadFailed(std::size_t id, const std::string& why);
    // Ends the load: off the loads in flight, then finish or fail told.
    void end(std::size_t id, const WebError* error);
    // Finishes the page once none of its frames is still loading.
    void finishPageWhenFramesEnded();
    bool isInFlight(std::size_t id) const;
    // Fetches the document's pictures that are not yet asked for.
    void loadImages();
    void linkTapped(TapGestureRecognizer& recognizer);
    const WebPageLayout& pageLayout() const;
    // Draws the page (WebPageView's content): what of it lies in the scroll view's bounds.
    friend class WebPageView;
    void drawPage(Painter& painter) const;

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<HttpRequestManager> client_;
    std::shared_ptr<ScrollView> scrollView_;
    std::shared_ptr<WebPageView> pageView_;
    bool scalesPageToFit_ = true;
    std::string url_;
    HtmlDocument document_;
    std::vector<Load> inFlight_;
    std::size_t nextLoadId_ = 1;
    std::size_t pageLoadId_ = 0;
    // The page's pictures that have come, by address, and those asked for.
    std::map<std::string, Picture> pictures_;
    std::vector<std::string> picturesAsked_;
    // Counts pages, so that a picture of an earlier page is dropped.
    std::uint64_t pageGeneration_ = 0;
    std::shared_ptr<TapGestureRecognizer> linkTap_;
    // The layout drawn last, and the width it was made for; dropped when the page changes.
    mutable std::optional<WebPageLayout> layout_;
    mutable double layoutWidth_ = 0;
};

}  // namespace platform
