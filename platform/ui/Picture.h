#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace platform {

struct Image;

// A picture a view shows: an image from the resources, found by name, or an image fetched from
// a URL. Knows its size in points; the pixels are the renderer's business.
class Picture {
public:
    // The resource image of that name, looked up in the resources folder: "name", "name@2x",
    // "name.png" and "name@2x.png" all find "name@2x.png" (scale 2) or else "name.png" (scale 1).
    // "name.jpg" and "name@2x.jpg" find "name@2x.jpg" or else "name.jpg" the same way (JPEG).
    // The picture keeps the name exactly as asked. std::nullopt (and a log line) when there is
    // no such file or it is not a readable PNG.
    static std::optional<Picture> named(std::string_view name);
    // A fetched image (one point a pixel), with the URL it came from.
    static Picture fetched(std::shared_ptr<const Image> image, std::string url);

    // The resource name as asked; empty for a fetched image.
    const std::string& name() const { return name_; }
    // The URL a fetched image came from; empty for a resource image.
    const std::string& url() const { return url_; }
    // The resource file; empty for a fetched image.
    const std::filesystem::path& path() const { return path_; }
    // The fetched image; nullptr for a resource image.
    const std::shared_ptr<const Image>& image() const { return image_; }
    Size size() const { return size_; }
    double scale() const { return scale_; }

    // A copy that stretches its middle and keeps the caps of those widths at its edges.
    Picture stretchable(EdgeInsets caps) const;
    const EdgeInsets& capInsets() const { return caps_; }

    // The name or the URL, for descriptions.
    std::string description() const;

    bool operator==(const Picture& other) const;

private:
    Picture() = default;

    std::string name_;
    std::string url_;
    std::filesystem::path path_;
    std::shared_ptr<const Image> image_;
    Size size_;
    double scale_ = 1;
    EdgeInsets caps_;
};

}  // namespace platform
