#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Picture.h"
#include "platform/ui/View.h"

namespace platform {

// Shows one picture: a resource image by name, or an image fetched from a URL.
//
// URL loading goes through ImageLoader::shared() and needs the view to be made as a shared
// pointer (View::make): the result is delivered to the view only while it lives.
class ImageView : public View {
public:
    // Decides, for every image view of the app, whether a change of alpha may go ahead: given the
    // view and the new alpha, false keeps the view's alpha as it is.
    using AlphaRule = std::function<bool(const ImageView&, double newAlpha)>;

    explicit ImageView(Rect frame = {});
    explicit ImageView(std::optional<Picture> picture);

    const std::optional<Picture>& image() const { return image_; }
    // Shows the picture (or nothing) at once; a URL load still under way no longer lands here.
    void setImage(std::optional<Picture> picture);
    // Shows the resource image of that name, or nothing when there is none. Returns whether found.
    bool setImageNamed(std::string_view name);
    // The name of the resource image shown, exactly as asked; empty otherwise.
    std::string imageName() const;

    // Shows the placeholder at once and fetches the URL; the fetched image replaces the
    // placeholder when it arrives (at once when it is cached). Only http and https URLs are
    // fetched. A failed fetch keeps the placeholder and reports nothing. A later call, or a
    // setImage, makes an earlier fetch's result be ignored.
    void setImageWithUrl(const std::string& url, std::optional<Picture> placeholder = std::nullopt);
    // The URL last asked for with setImageWithUrl; empty when none.
    const std::string& requestedUrl() const { return requestedUrl_; }

    // Goes through the alpha rule, when one is installed.
    void setAlpha(double alpha) override;
    // Installs the rule for the current environment (an empty one removes it); it goes with the
    // environment. Without an environment nothing is installed.
    static void setAlphaRule(AlphaRule rule);

    // The picture's size, or no size without one.
    Size sizeThatFits(Size size) const override;

    void draw(Painter& painter) const override;

    // A picture answers the screen lookup (the console's tap, a test's find) to "image NAME",
    // as a button showing it does; nothing without a named picture.
    std::vector<std::string> shownTexts() const override;

protected:
    std::string descriptionDetails() const override;

private:
    void show(std::optional<Picture> picture);

    std::optional<Picture> image_;
    std::string requestedUrl_;
    // Counts requests, so that a result that arrives after a newer request is dropped.
    std::uint64_t generation_ = 0;
};

}  // namespace platform
