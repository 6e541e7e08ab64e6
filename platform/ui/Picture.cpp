/*
 * Builds Picture values from resource image files or from images already in memory. named splits a
 * requested name into a base name and a format. It looks for a double-scale resource before a
 * plain one and reads only the file's header to learn its pixel size, which becomes points once
 * divided by the scale. fetched wraps a decoded image at one point per pixel. The size readers
 * return std::nullopt for short, malformed or zero-sized headers.
 */
#include "platform/ui/Picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <utility>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/JpegDecoder.h"

namespace platform {

namespace {

constexpr std::string_view kPngSuffix = ".png";
constexpr std::string_view kJpegSuffix = ".jpg";
constexpr std::string_view kDoubleScaleSuffix = "@2x";

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Reads four bytes most significant first, as PNG stores its integers. Callers keep at + 3 within
// the 24 bytes.
std::uint32_t bigEndian(const std::array<unsigned char, 24>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// The pixel size in a PNG's header: the signature, then the IHDR chunk with width and height.
std::optional<Size> pngPixelSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> header{};
    // A file that cannot be opened or is shorter than 24 bytes fails here.
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return std::nullopt;
    }
    constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Bytes 0-7 must be the PNG signature and bytes 12-15 the first chunk's type, IHDR. Bytes
    // 8-11, the chunk length, are not checked.
    if (!std::equal(kSignature.begin(), kSignature.end(), header.begin()) || header[12] != 'I' ||
        header[13] != 'H' || header[14] != 'D' || header[15] != 'R') {
        return std::nullopt;
    }
    const std::uint32_t width = bigEndian(header, 16);
    const std::uint32_t height = bigEndian(header, 20);
    if (width == 0 || height == 0) {
        return std::nullopt;
    }
    return Size{static_cast<double>(width), static_cast<double>(height)};
}

// The pixel size of a JPEG file.
std::optional<Size> jpegPixelSize(const std::filesystem::path& path) {
    const auto bytes = JpegDecoder::readFile(path);
    const auto size = bytes ? JpegDecoder::size(*bytes) : std::nullopt;
    if (!size) {
        return std::nullopt;
    }
    return Size{static_cast<double>(size->first), static_cast<double>(size->second)};
}

}  // namespace

std::optional<Picture> Picture::named(std::string_view name) {
    std::string_view base = name;
    bool jpeg = false;
    if (endsWith(base, kPngSuffix)) {
        base.remove_suffix(kPngSuffix.size());
    } else if (endsWith(base, kJpegSuffix)) {
        base.remove_suffix(kJpegSuffix.size());
        jpeg = true;
    }
    if (endsWith(base, kDoubleScaleSuffix)) {
        base.remove_suffix(kDoubleScaleSuffix.size());
    }
    // An empty base, from a name like ".png" or "@2x", fails without a log line, as does a missing
    // app environment.
    if (base.empty() || !AppEnvironment::exists()) {
        return std::nullopt;
    }
    const AppEnvironment& env = AppEnvironment::current();
    const std::pair<std::string, double> candidates[] = {
        {std::string(base) + std::string(kDoubleScaleSuffix), 2},
        {std::string(base), 1},
    };
    for (const auto& [fileName, scale] : candidates) {
        const std::filesystem::path path = env.pathForResource(fileName, jpeg ? "jpg" : "png");
        if (path.empty()) {
            continue;
        }
        const std::optional<Size> pixels = jpeg ? jpegPixelSize(path) : pngPixelSize(path);
        // A double-scale file that exists but cannot be read fails at once; the plain file is not
        // tried.
        if (!pixels) {
            Log::warning(std::string("Image resource is not a readable ") + (jpeg ? "JPEG: " : "PNG: ") +
                         path.filename().string());
            return std::nullopt;
        }
        Picture picture;
        picture.name_ = std::string(name);
        picture.path_ = path;
        picture.scale_ = scale;
        // Points are pixels over scale: a 120x80 "@2x" file gives a 60x40 picture.
        picture.size_ = Size{pixels->width / scale, pixels->height / scale};
        return picture;
    }
    Log::warning("No image resource named " + std::string(name));
    return std::nullopt;
}

Picture Picture::fetched(std::shared_ptr<const Image> image, std::string url) {
    Picture picture;
    picture.url_ = std::move(url);
    // A null image leaves the size at Size's default.
    if (image) {
        picture.size_ = Size{static_cast<double>(image->width), static_cast<double>(image->height)};
    }
    picture.image_ = std::move(image);
    return picture;
}

Picture Picture::stretchable(EdgeInsets caps) const {
    Picture copy = *this;
    copy.caps_ = caps;
    return copy;
}

std::string Picture::description() const {
    return name_.empty() ? url_ : name_;
}

bool Picture::operator==(const Picture& other) const {
    // The image is compared as a pointer, so two fetched pictures holding equal bytes in separate
    // Image objects are unequal.
    return name_ == other.name_ && url_ == other.url_ && path_ == other.path_ && image_ == other.image_ &&
           size_ == other.size_ && scale_ == other.scale_ && caps_ == other.caps_;
}

}  // namespace platform
