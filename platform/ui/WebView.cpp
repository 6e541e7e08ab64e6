#include "platform/ui/WebView.h"

#include <algorithm>

#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpRequestManager.h"
#include "platform/net/Url.h"
#include "platform/ui/Label.h"
#include "platform/ui/Painter.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {

constexpr double kPageMargin = 8;
constexpr double kPageTitleSize = 17;
constexpr double kTextFontSize = 14;
constexpr double kBlockGap = 6;
constexpr char kCancelledDescription[] = "cancelled";

std::string linkLine(std::size_t number, const HtmlLink& link) {
    return "[" + std::to_string(number) + "] " + link.text;
}

}  // namespace

WebView::WebView(Rect frame) : View(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

WebView::~WebView() = default;

bool WebView::loadRequest(const std::string& url) {
    return startPage(url, WebNavigationType::Other);
}

bool WebView::followLink(std::size_t number) {
    if (number == 0 || number > document_.links.size()) {
        return false;
    }
    return startPage(document_.links[number - 1].url, WebNavigationType::LinkClicked);
}

bool WebView::startPage(std::string url, WebNavigationType type) {
    if (!Url::isHttp(url)) {
        Log::warning("WebView: refused a page that is not http or https");
        return false;
    }
    if (auto delegate = this->delegate();
        delegate && !delegate->shouldStartLoadWithRequest(*this, url, type)) {
        return false;
    }
    stopLoading();
    url_ = url;
    document_ = HtmlDocument{};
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
    std::stable_partition(cancelled.begin(), cancelled.end(), [](const Load& load) { return !load.isPage; });
    const WebError error{WebError::Kind::Cancelled, kCancelledDescription};
    for (const Load& load : cancelled) {
        end(load.id, &error);
    }
}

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
    if (!isInFlight(id)) {
        return;
    }
    document_ = HtmlDocument::parse(bytes, url_);
    setNeedsLayout();
    const std::vector<std::string> frames = document_.frames;
    for (const std::string& frameUrl : frames) {
        if (!isInFlight(id)) {
            return;  // a delegate started another page
        }
        if (auto delegate = this->delegate();
            delegate && !delegate->shouldStartLoadWithRequest(*this, frameUrl, WebNavigationType::Other)) {
            continue;
        }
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
    finishPageWhenFramesEnded();
}

void WebView::frameArrived(std::size_t id, const std::string& bytes) {
    if (!isInFlight(id)) {
        return;
    }
    HtmlDocument frame = HtmlDocument::parse(bytes, url_);
    for (auto& paragraph : frame.paragraphs) {
        document_.paragraphs.push_back(std::move(paragraph));
    }
    for (auto& link : frame.links) {
        document_.links.push_back(std::move(link));
    }
    end(id, nullptr);
    finishPageWhenFramesEnded();
}

void WebView::loadFailed(std::size_t id, const std::string& why) {
    if (!isInFlight(id)) {
        return;
    }
    const WebError error{WebError::Kind::Network, why};
    if (id == pageLoadId_) {
        // The page's frames have not started yet: the page is the only load of it in flight.
        end(id, &error);
        return;
    }
    end(id, &error);
    finishPageWhenFramesEnded();
}

void WebView::finishPageWhenFramesEnded() {
    const bool framesLoading =
        std::any_of(inFlight_.begin(), inFlight_.end(), [](const Load& load) { return !load.isPage; });
    if (!framesLoading && isInFlight(pageLoadId_)) {
        end(pageLoadId_, nullptr);
    }
}

void WebView::end(std::size_t id, const WebError* error) {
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

void WebView::draw(Painter& painter) const {
    const double width = std::max(0.0, bounds().width() - 2 * kPageMargin);
    double y = kPageMargin;
    const auto block = [&](const std::string& text, const Font& font, const Color& color) {
        if (y >= bounds().height()) {
            return;
        }
        const TextLayout layout = TextMetrics::layoutLines(text, font, Size(width, 0), LineBreak::WordWrap);
        painter.drawTextLines(layout, font, Rect(kPageMargin, y, width, layout.size.height), y,
                              TextAlignment::Left, color);
        y += layout.size.height + kBlockGap;
    };
    if (!document_.title.empty()) {
        block(document_.title, Font::boldSystemFont(kPageTitleSize), Color::fromBytes(20, 20, 20));
    }
    for (const auto& paragraph : document_.paragraphs) {
        block(paragraph, Font::systemFont(kTextFontSize), Color::fromBytes(20, 20, 20));
    }
    for (std::size_t i = 0; i < document_.links.size(); ++i) {
        block(linkLine(i + 1, document_.links[i]), Font::systemFont(kTextFontSize),
              Color::fromBytes(49, 108, 188));
    }
}

void WebView::describeOnScreen(ScreenDescription& screen) const {
    if (!screen.shows(*this)) {
        return;
    }
    if (isInFlight(pageLoadId_)) {
        screen.line("(web page loading)");
    } else if (!url_.empty()) {
        screen.line("(web page: " + (document_.title.empty() ? url_ : document_.title) + ")");
    }
}

std::string WebView::descriptionDetails() const {
    return "url=\"" + url_ + "\" title=\"" + document_.title + "\"" + (isLoading() ? " loading" : "");
}

}  // namespace platform
