/*
 * Loads a web page and its frames, keeps the parsed document and the pictures that have come, and
 * draws them through a cached layout. startPage resets the document and pictures and records the
 * page load. fetch sends each GET, and its reply goes to pageArrived, frameArrived or loadFailed;
 * each of these first checks that its load is still in inFlight_, so replies of a cancelled load
 * are dropped. end takes a load off inFlight_ before telling the delegate, and
 * finishPageWhenFramesEnded ends the page only once no frame load remains. pageLayout rebuilds the
 * layout when it was dropped or the width changed, and drawPage and linkTapped both read it.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpRequestManager.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Url.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/WebPageView.h"

namespace platform {

namespace {

// The description that every load stopped by stopLoading fails with.
constexpr char kCancelledDescription[] = "cancelled";

// Formats link N as pageText lists it; e.g. number 3 with text "Home" gives "[3] Home".
std::string linkLine(std::size_t number, const HtmlLink& link) {
    return "[" + std::to_string(number) + "] " + link.text;
}

}  // namespace

// The scroll view and page view both start at the web view's size and are resized in
// layoutSubviews. The page view gets a raw back reference to this view, which the destructor
// clears.
WebView::WebView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
    scrollView_ = View::make<ScrollView>(Rect(Point{}, frame.size));
    pageView_ = View::make<WebPageView>(Rect(Point{}, frame.size));
    pageView_->setWebView(this);
    scrollView_->addSubview(pageView_);
    addSubview(scrollView_);
}

// The page view is held by shared pointer and added to the scroll view, so it may outlive the web
// view; clearing its back reference keeps its draw from reaching this object.
WebView::~WebView() {
    pageView_->setWebView(nullptr);
}

bool WebView::isScrollEnabled() const {
    return scrollView_->isScrollEnabled();
}

void WebView::setScrollEnabled(bool enabled) {
    scrollView_->setScrollEnabled(enabled);
}

bool WebView::bounces() const {
    return scrollView_->bounces();
}

void WebView::setBounces(bool bounces) {
    scrollView_->setBounces(bounces);
}

// The scroll view fills the web view. The page view is at least as high as the web view, while the
// content size is the page's own height. Calling pageLayout here rebuilds the layout when the
// width has changed.
void WebView::layoutSubviews() {
    const Size size = bounds().size;
    const double pageHeight = pageLayout().height();
    scrollView_->setFrame(Rect(Point{}, size));
    pageView_->setFrame(Rect(0, 0, size.width, std::max(size.height, pageHeight)));
    scrollView_->setContentSize(Size(size.width, pageHeight));
}

// A drag is sideways when its horizontal travel exceeds its vertical travel. E.g. (30, 10) is
// sideways and is refused unless the scroll view scrolls sideways, while (10, 10) counts as
// vertical.
bool WebView::acceptDrag(Point translation, Point velocity, int steps) {
    const bool sideways = std::abs(translation.x) > std::abs(translation.y);
    if (!scrollView_->isScrollEnabled() || (sideways && !scrollView_->scrollsSideways())) {
        return false;
    }
    return scrollView_->acceptDrag(translation, velocity, steps);
}

bool WebView::loadRequest(const std::string& url) {
    return startPage(url, WebNavigationType::Other);
}

bool WebView::followLink(std::size_t number) {
    // Links are numbered from 1, so 0 and any number past the count are refused, and number N
    // reads links[N - 1].
    if (number == 0 || number > document_.links.size()) {
        return false;
    }
    return startPage(document_.links[number - 1].url, WebNavigationType::LinkClicked);
}

bool WebView::startPage(std::string url, WebNavigationType type) {
    // The scheme check and the delegate's consent come before anything changes, so a refused
    // address leaves the current page loading and shown.
    if (!Url::isHttp(url)) {
        Log::warning("WebView: refused a page that is not http or https");
        return false;
    }
    if (auto delegate = this->delegate();
        delegate && !delegate->shouldStartLoadWithRequest(*this, url, type)) {
        return false;
    }
    // The link tap recognizer is made and added on the first page that is started, and reused
    // after that.
    if (!linkTap_) {
        linkTap_ = std::make_shared<TapGestureRecognizer>(
            bindWeak(this, [](WebView& self, GestureRecognizer& recognizer) {
                self.linkTapped(static_cast<TapGestureRecognizer&>(recognizer));
            }));
        addGestureRecognizer(linkTap_);
    }
    // Cancelling first reports the old page's loads as failed before this page's start is
    // reported. url is a copy, so resetting document_ below leaves it intact.
    stopLoading();
    url_ = url;
    document_ = HtmlDocument{};
    pictures_.clear();
    picturesAsked_.clear();
    // Bumping the generation makes loadImages' callback drop pictures of earlier pages, because
    // their loads are not stopped here.
    ++pageGeneration_;
    // Dropping the layout makes the next pageLayout rebuild it from the empty document.
    layout_.reset();
    setNeedsLayout();
    scrollView_->setContentOffset(Point{});
    // Load ids only increase, so a late reply for an older id fails isInFlight even after the new
    // load has started.
    const Load page{nextLoadId_++, true};
    pageLoadId_ = page.id;
    inFlight_.push_back(page);
    if (auto delegate = this->delegate()) {
        delegate->webViewDidStartLoad(*this);
    }
    fetch(page, url);
    return true;
}

void WebView::stopLoading() {
    // Frames first, then the page, as each started.
    std::vector<Load> cancelled = inFlight_;
    // stable_partition moves frame loads ahead of page loads and keeps each group in start order.
    // The loop runs over a copy because end erases from inFlight_.
    std::stable_partition(cancelled.begin(), cancelled.end(), [](const Load& load) { return !load.isPage; });
    const WebError error{WebError::Kind::Cancelled, kCancelledDescription};
    for (const Load& load : cancelled) {
        end(load.id, &error);
    }
}

// The HTTP client is made on the first fetch and reused after that. The callbacks capture only the
// load's id and kind: bytes go to pageArrived or frameArrived by kind, and a failure goes to
// loadFailed.
void WebView::fetch(const Load& load, const std::string& url) {
    if (!client_) {
        client_ = HttpRequestManager::create("");
    }
    const std::size_t id = load.id;
    const bool isPage = load.isPage;
    client_->GET(url,
                 bindWeak(this,
                          [id, isPage](WebView& self, const std::shared_ptr<HttpOperation>&,
                                       const std::vector<std::uint8_t>& bytes) {
                              // The reply's bytes become the string unchanged, with no decoding.
                              const std::string body(bytes.begin(), bytes.end());
                              if (isPage) {
                                  self.pageArrived(id, body);
                              } else {
                                  self.frameArrived(id, body);
                              }
                          }),
                 bindWeak(this, [id](WebView& self, const std::shared_ptr<HttpOperation>&,
                                     const HttpError& error) { self.loadFailed(id, error.message); }));
}

bool WebView::isInFlight(std::size_t id) const {
    return std::any_of(inFlight_.begin(), inFlight_.end(), [id](const Load& load) { return load.id == id; });
}

void WebView::pageArrived(std::size_t id, const std::string& bytes) {
    // A reply for a load no longer in flight, cancelled by a newer page or by stopLoading, is
    // ignored here.
    if (!isInFlight(id)) {
        return;
    }
    document_ = HtmlDocument::parse(bytes, url_);
    layout_.reset();
    setNeedsLayout();
    loadImages();
    // The frame list is copied because a delegate callback in the loop may start a new page, and
    // that resets document_.
    const std::vector<std::string> frames = document_.frames;
    for (const std::string& frameUrl : frames) {
        if (!isInFlight(id)) {
            return;  // a delegate started another page
        }
        if (auto delegate = this->delegate();
            delegate && !delegate->shouldStartLoadWithRequest(*this, frameUrl, WebNavigationType::Other)) {
            continue;
        }
        // The frame is in flight before webViewDidStartLoad is called. A frame cancelled from
        // inside that callback is caught by the check below and never fetched.
        const Load frame{nextLoadId_++, false};
        inFlight_.push_back(frame);
        if (auto delegate = this->delegate()) {
            delegate->webViewDidStartLoad(*this);
        }
        if (!isInFlight(frame.id)) {
            return;
        }
        fetch(frame, frameUrl);
    }
    // With no frames, or with every frame refused, the page finishes right here.
    finishPageWhenFramesEnded();
}

void WebView::frameArrived(std::size_t id, const std::string& bytes) {
    if (!isInFlight(id)) {
        return;
    }
    // A frame's document is appended after what the page and earlier frames gave, so its text and
    // links are numbered after theirs.
    document_.append(HtmlDocument::parse(bytes, url_));
    layout_.reset();
    setNeedsLayout();
    loadImages();
    // The frame ends before the page is checked, so the page's finish is reported after that of
    // its last frame.
    end(id, nullptr);
    finishPageWhenFramesEnded();
}

void WebView::loadFailed(std::size_t id, const std::string& why) {
    if (!isInFlight(id)) {
        return;
    }
    // A network failure keeps the HTTP error's message as its description.
    const WebError error{WebError::Kind::Network, why};
    if (id == pageLoadId_) {
        // The page's frames have not started yet: the page is the only load of it in flight.
        end(id, &error);
        return;
    }
    // A failed frame ends like an arrived one, and the page may finish if that frame was its last.
    end(id, &error);
    finishPageWhenFramesEnded();
}

void WebView::finishPageWhenFramesEnded() {
    // The page ends only when no frame load remains and the page load itself is still in flight.
    // E.g. with frames 2 and 3 in flight, the page waits until both have ended.
    const bool framesLoading =
        std::any_of(inFlight_.begin(), inFlight_.end(), [](const Load& load) { return !load.isPage; });
    if (!framesLoading && isInFlight(pageLoadId_)) {
        end(pageLoadId_, nullptr);
    }
}

void WebView::end(std::size_t id, const WebError* error) {
    // The load leaves inFlight_ before the delegate hears of it, so isLoading and isInFlight
    // already show the end inside the callback. With no delegate, the load still ends, but nothing
    // is reported.
    std::erase_if(inFlight_, [id](const Load& load) { return load.id == id; });
    auto delegate = this->delegate();
    if (!delegate) {
        return;
    }
    if (error != nullptr) {
        delegate->didFailLoadWithError(*this, *error);
    } else {
        delegate->webViewDidFinishLoad(*this);
    }
}

std::string WebView::pageText() const {
    // The title comes first, and only when it is not empty, then each paragraph, then the links
    // from 1. E.g. title "A", paragraph "B" and link "C" give "A\nB\n[1] C\n".
    std::string out;
    if (!document_.title.empty()) {
        out += document_.title + "\n";
    }
    for (const auto& paragraph : document_.paragraphs) {
        out += paragraph + "\n";
    }
    for (std::size_t i = 0; i < document_.links.size(); ++i) {
        out += linkLine(i + 1, document_.links[i]) + "\n";
    }
    return out;
}

void WebView::loadImages() {
    ImageLoader& loader = ImageLoader::shared();
    for (const std::string& url : document_.images) {
        // Each address is asked for once per page, since picturesAsked_ remembers it even before
        // its picture has come.
        if (std::find(picturesAsked_.begin(), picturesAsked_.end(), url) != picturesAsked_.end()) {
            continue;
        }
        picturesAsked_.push_back(url);
        // An image already in the loader's cache is stored at once; any other image is added by
        // the loader's callback.
        if (auto cached = loader.cachedImage(url)) {
            pictures_.emplace(url, Picture::fetched(std::move(cached), url));
            continue;
        }
        // The generation is captured so that an image arriving after another page has started is
        // dropped. A null image is ignored, and the placeholder stays.
        const std::uint64_t generation = pageGeneration_;
        loader.load(
            url, bindWeak(this, [generation, url](WebView& self, const std::shared_ptr<const Image>& image) {
                if (self.pageGeneration_ == generation && image) {
                    self.pictures_.emplace(url, Picture::fetched(image, url));
                    // A picture's own size can change the layout, so the layout is dropped and
                    // rebuilt on next use.
                    self.layout_.reset();
                    self.setNeedsLayout();
                }
            }));
    }
}

void WebView::linkTapped(TapGestureRecognizer& recognizer) {
    // The tap point is taken in the page view's coordinates, where the layout's link areas lie; 0
    // means no link is there.
    if (const std::size_t link = pageLayout().linkAt(recognizer.locationInView(pageView_.get())); link != 0) {
        followLink(link);
    }
}

const WebPageLayout& WebView::pageLayout() const {
    // The layout is rebuilt when it was dropped or when the width differs from the one it was made
    // for. The mutable members let this const getter keep it cached.
    if (!layout_ || layoutWidth_ != bounds().width()) {
        layoutWidth_ = bounds().width();
        // The size callback reports only pictures that have come; other pictures get their
        // element's size or the layout's default.
        layout_.emplace(document_.body, bounds().width(), kMaxPageHeight, [this](const std::string& url) {
            const auto found = pictures_.find(url);
            return found == pictures_.end() ? std::nullopt : std::optional<Size>(found->second.size());
        });
    }
    return *layout_;
}

void WebView::drawPage(Painter& painter) const {
    const WebPageLayout& layout = pageLayout();
    // The canvas colour fills the whole page view, including what lies below a page shorter than
    // the view.
    if (const auto& canvas = layout.canvasColor()) {
        painter.fillRoundedRect(Rect(Point{}, pageView_->bounds().size), 0, *canvas);
    }
    // What lies outside the scroll view's bounds does not show.
    const Rect shown = scrollView_->bounds();
    for (const WebPageLayout::Item& item : layout.items()) {
        // Items that lie wholly above or below the visible part are skipped; an item touching an
        // edge is still drawn.
        if (item.rect.maxY() < shown.minY() || item.rect.minY() > shown.maxY()) {
            continue;
        }
        switch (item.kind) {
            case WebPageLayout::Item::Kind::Fill:
                painter.fillRoundedRect(item.rect, 0, item.color);
                break;
            case WebPageLayout::Item::Kind::Text: {
                // at() throws on an out-of-range index rather than reading past texts.
                const WebPageLayout::Text& text = layout.texts().at(item.text);
                const auto& lines = text.layout.lines;
                painter.drawTextLines(
                    text.layout, text.font, item.rect, item.rect.y(), TextAlignment::Left,
                    [&](std::size_t lineStart, std::size_t index) {
                        // Lines follow each other in the source: found by halving, so a paragraph
                        // of many lines costs no more a character than one of few.
                        const auto line = std::lower_bound(
                            lines.begin(), lines.end(), lineStart,
                            [](const TextLine& l, std::size_t start) { return l.start < start; });
                        const auto number = static_cast<std::size_t>(line - lines.begin());
                        // A character whose line is not found, or which has no colour recorded, is
                        // drawn in a near-black fallback colour.
                        if (line == lines.end() || line->start != lineStart || number >= text.colors.size() ||
                            index >= text.colors[number].size()) {
                            return Color::fromBytes(20, 20, 20);
                        }
                        return text.colors[number][index];
                    });
                break;
            }
            case WebPageLayout::Item::Kind::Picture: {
                const auto found = pictures_.find(item.url);
                // The pixel count is multiplied in double, so large sizes cannot overflow. E.g.
                // 5000 × 4000 = 20,000,000 exceeds 4096 × 4096 = 16,777,216, so that picture is
                // drawn as a placeholder.
                const bool drawable =
                    found != pictures_.end() && found->second.image() &&
                    static_cast<double>(found->second.image()->width) * found->second.image()->height <=
                        kMaxPicturePixels;
                if (drawable) {
                    painter.drawPicture(found->second, item.rect);
                } else {
                    painter.drawPlaceholder(item.rect);
                }
                break;
            }
        }
    }
}

void WebView::describeOnScreen(ScreenDescription& screen) const {
    if (!screen.shows(*this)) {
        return;
    }
    // Loading takes precedence over the title. Before any page (empty url_), nothing is written;
    // after that, the title is shown, or the address when there is no title.
    if (isInFlight(pageLoadId_)) {
        screen.line("(web page loading)");
    } else if (!url_.empty()) {
        screen.line("(web page: " + (document_.title.empty() ? url_ : document_.title) + ")");
    }
}

std::string WebView::descriptionDetails() const {
    // isLoading is true while any load, page or frame, is in flight.
    return "url=\"" + url_ + "\" title=\"" + document_.title + "\"" + (isLoading() ? " loading" : "");
}

}  // namespace platform
