/*
 * Shows an optional picture and, for web URLs, fetches one through the shared ImageLoader.
 * generation_ is bumped by every setImage and setImageWithUrl, and each load callback compares the
 * generation it captured with the current one, so only the newest request can land. show updates
 * the picture without bumping, which is why the callback itself goes through it. Alpha changes
 * pass through an optional rule stored in the current AppEnvironment, so the rule is shared by
 * every image view of that environment.
 */
#include "platform/ui/ImageView.h"

#include <memory>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/BindWeak.h"
#include "platform/foundation/Log.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Painter.h"

namespace platform {

namespace {

bool isWebUrl(std::string_view url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

// The environment's alpha rule.
struct ImageViewAlphaRule {
    ImageView::AlphaRule rule;
};

// Returns null when there is no environment, no holder, or the holder's function is empty. Any of
// these means alpha changes go through unchecked.
const ImageView::AlphaRule* installedAlphaRule() {
    if (!AppEnvironment::exists()) {
        return nullptr;
    }
    const auto* holder = AppEnvironment::current().existingSingleton<ImageViewAlphaRule>();
    return holder && holder->rule ? &holder->rule : nullptr;
}

}  // namespace

ImageView::ImageView(Rect frame) : View(frame) {
    // Image views start with touches off.
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::optional<Picture> picture)
    : ImageView(picture ? Rect(Point{}, picture->size()) : Rect{}) {
    image_ = std::move(picture);
}

void ImageView::show(std::optional<Picture> picture) {
    image_ = std::move(picture);
    setNeedsLayout();
}

void ImageView::setImage(std::optional<Picture> picture) {
    // Bumping the generation makes any load still under way drop its result.
    ++generation_;
    show(std::move(picture));
}

bool ImageView::setImageNamed(std::string_view name) {
    std::optional<Picture> picture = Picture::named(name);
    const bool found = picture.has_value();
    // A name that is not found still clears the view, because setImage receives an empty optional.
    setImage(std::move(picture));
    return found;
}

std::string ImageView::imageName() const {
    return image_ ? image_->name() : std::string();
}

std::vector<std::string> ImageView::shownTexts() const {
    // Fetched pictures with no name answer no text.
    if (!image_ || image_->name().empty()) {
        return {};
    }
    return {"image " + image_->name()};
}

void ImageView::setImageWithUrl(const std::string& url, std::optional<Picture> placeholder) {
    // Example: a request at generation 3 is followed by a setImage, which makes it 4. When request
    // 3 arrives, its check finds 4 and it is dropped.
    const std::uint64_t generation = ++generation_;
    requestedUrl_ = url;
    show(std::move(placeholder));
    // requestedUrl_ and the placeholder are kept even when nothing is fetched. An empty URL
    // returns quietly; any other non-web URL logs a warning first.
    if (!isWebUrl(url)) {
        if (!url.empty()) {
            Log::warning("Image view fetches only http and https URLs");
        }
        return;
    }
    ImageLoader& loader = ImageLoader::shared();
    // A cached image is shown synchronously, with no callback and no further generation change.
    if (auto cached = loader.cachedImage(url)) {
        show(Picture::fetched(std::move(cached), url));
        return;
    }
    loader.load(url,
                bindWeak(this, [generation, url](ImageView& self, const std::shared_ptr<const Image>& image) {
                    if (self.generation_ == generation) {
                        self.show(Picture::fetched(image, url));
                    }
                }));
}

void ImageView::setAlpha(double alpha) {
    // When the rule answers false, View::setAlpha is never reached and the alpha stays as it was.
    if (const AlphaRule* rule = installedAlphaRule(); rule && !(*rule)(*this, alpha)) {
        return;
    }
    View::setAlpha(alpha);
}

void ImageView::setAlphaRule(AlphaRule rule) {
    if (!AppEnvironment::exists()) {
        Log::warning("Image view: no app environment to install an alpha rule in");
        return;
    }
    AppEnvironment::current().singleton<ImageViewAlphaRule>().rule = std::move(rule);
}

Size ImageView::sizeThatFits(Size) const {
    return image_ ? image_->size() : Size{};
}

std::string ImageView::descriptionDetails() const {
    std::string out;
    if (image_) {
        out = image_->name().empty() ? "image=" + image_->url() : "image=\"" + image_->name() + "\"";
    }
    // The URL is added only while the picture shown is not the one from that URL, for example
    // while a placeholder named "spinner" gives: image="spinner" url=….
    if (!requestedUrl_.empty() && (!image_ || image_->url() != requestedUrl_)) {
        out += (out.empty() ? "" : " ") + std::string("url=") + requestedUrl_;
    }
    return out;
}

// A grey placeholder box is drawn only while a URL is pending with no picture; with neither,
// nothing is drawn.
void ImageView::draw(Painter& painter) const {
    const Rect box(Point{}, bounds().size);
    if (const auto& picture = image()) {
        painter.drawPicture(*picture, box);
    } else if (!requestedUrl().empty()) {
        painter.drawPlaceholder(box);
    }
}

}  // namespace platform
