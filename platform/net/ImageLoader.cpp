/*
 * Fetches images by URL through the HTTP manager, accepts only bytes that form a well-formed PNG
 * or JPEG within a pixel limit, and keeps recent images in a cache bounded by total byte size.
 * load answers a cached URL by posting to the main loop. Otherwise it adds the callback to the
 * URL's entry in waiting_, and only the first caller for that URL sends a GET. fetched then hands
 * the result to every waiting callback and stores a decoded image through remember. cache_ maps
 * each URL to its image and its place in recentlyUsed_, whose front is the most recently used URL;
 * cachedBytes_ is the sum of the cached image sizes.
 */
#include "platform/net/ImageLoader.h"

#include <array>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/net/HttpRequestManager.h"
#include "platform/net/Url.h"

namespace platform {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The largest chunk length and image dimension PNG allows, 2^31 - 1; it also keeps width and
// height within int.
constexpr std::uint32_t kMaxPngLength = 0x7FFFFFFF;

// Reads four bytes as a big-endian value: 00 00 01 00 gives 256. The caller must make sure that at
// + 3 is in range.
std::uint32_t bigEndian32(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

std::uint32_t bigEndian16(const Bytes& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 8) | bytes[at + 1];
}

// The CRC-32 of PNG chunks (ISO 3309, reflected polynomial 0xEDB88320).
std::uint32_t crc32(const Bytes& bytes, std::size_t from, std::size_t count) {
    // Built once, on first use: one CRC entry for each byte value.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            made[n] = c;
        }
        return made;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    // Callers check that from + count does not pass the end of bytes.
    for (std::size_t i = from; i < from + count; ++i) {
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Allowed bit depths for each PNG colour type: 0 greyscale, 2 truecolour, 3 indexed, 4 greyscale
// with alpha, 6 truecolour with alpha. Any other colour type is refused.
bool validPngDepth(std::uint8_t colorType, std::uint8_t depth) {
    switch (colorType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

// Signature, then chunks (length, type, data, CRC) from IHDR through IEND, with image data.
bool readPng(const Bytes& bytes, int& width, int& height) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof kSignature ||
        !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) {
        return false;
    }
    bool header = false;
    bool data = false;
    for (std::size_t at = sizeof kSignature;;) {
        // A chunk needs at least 12 bytes: length, type and CRC.
        if (bytes.size() - at < 12) {
            return false;  // truncated before IEND
        }
        const std::uint32_t length = bigEndian32(bytes, at);
        // Compared by subtraction so that at + 12 + length cannot overflow.
        if (length > kMaxPngLength || bytes.size() - at - 12 < length) {
            return false;
        }
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        // The CRC covers the type and the data, not the length field.
        if (crc32(bytes, at + 4, 4 + length) != bigEndian32(bytes, at + 8 + length)) {
            return false;
        }
        const std::size_t body = at + 8;
        // The first chunk must be an IHDR of exactly 13 bytes.
        if (!header) {
            if (type != "IHDR" || length != 13) {
                return false;
            }
            const std::uint32_t w = bigEndian32(bytes, body);
            const std::uint32_t h = bigEndian32(bytes, body + 4);
            // Byte 8 is the depth, byte 9 the colour type, bytes 10 and 11 the compression and
            // filter methods (both must be 0), and byte 12 the interlace method (0 or 1).
            if (w == 0 || h == 0 || w > kMaxPngLength || h > kMaxPngLength ||
                !validPngDepth(bytes[body + 9], bytes[body + 8]) || bytes[body + 10] != 0 ||
                bytes[body + 11] != 0 || bytes[body + 12] > 1) {
                return false;
            }
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            header = true;
        } else if (type == "IHDR") {
            return false;
        } else if (type == "IDAT") {
            data = true;
        } else if (type == "IEND") {
            // Succeeds only if at least one IDAT came before the IEND; any bytes after IEND are
            // ignored.
            return data;
        }
        // For example, an IHDR (length 13) moves on by 25 bytes.
        at += 12 + length;
    }
}

bool isFrameHeader(std::uint8_t marker) {
    // SOF0-SOF15 except DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// SOI, marker segments, a frame header before the first scan, scans, EOI.
bool readJpeg(const Bytes& bytes, int& width, int& height) {
    // Must start with SOI (FF D8).
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) {
        return false;
    }
    bool frame = false;
    bool scan = false;
    std::size_t at = 2;
    while (true) {
        if (at >= bytes.size() || bytes[at] != 0xFF) {
            return false;
        }
        while (at < bytes.size() && bytes[at] == 0xFF) {
            ++at;  // fill bytes before a marker
        }
        if (at >= bytes.size()) {
            return false;
        }
        const std::uint8_t marker = bytes[at++];
        if (marker == 0xD9) {  // EOI
            return frame && scan;
        }
        // These markers have no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue;  // TEM and RSTn stand alone
        }
        // A second SOI or a stuffed FF 00 is refused here, and a segment needs two bytes for its
        // length.
        if (marker == 0xD8 || marker == 0x00 || bytes.size() - at < 2) {
            return false;
        }
        // The length counts its own two bytes but not the marker.
        const std::size_t length = bigEndian16(bytes, at);
        if (length < 2 || bytes.size() - at < length) {
            return false;
        }
        if (isFrameHeader(marker)) {
            if (frame || length < 8) {
                return false;
            }
            // Segment layout: precision at +2, height at +3, width at +5, component count at +7. A
            // length of at least 8 makes sure all of these are present.
            height = static_cast<int>(bigEndian16(bytes, at + 3));
            width = static_cast<int>(bigEndian16(bytes, at + 5));
            if (width == 0 || height == 0 || bytes[at + 7] == 0) {
                return false;
            }
            frame = true;
        }
        at += length;
        // Scans forward to the next FF that is followed by a byte other than 00 or an RSTn.
        // Stuffed FF 00 and restart markers inside the data are passed over, and at ends on the
        // next marker's FF.
        if (marker == 0xDA) {  // SOS: entropy-coded data follows, up to the next marker
            if (!frame) {
                return false;
            }
            scan = true;
            while (at + 1 < bytes.size() && !(bytes[at] == 0xFF && bytes[at + 1] != 0x00 &&
                                              !(bytes[at + 1] >= 0xD0 && bytes[at + 1] <= 0xD7))) {
                ++at;
            }
            // Scan data that runs to the end with no marker after it counts as truncated.
            if (at + 1 >= bytes.size()) {
                return false;
            }
        }
    }
}

}  // namespace

// PNG is tried first, then JPEG. The bytes move into the image only on success.
std::optional<Image> Image::decode(std::vector<std::uint8_t> bytes, std::string* refusal) {
    Image image;
    if (readPng(bytes, image.width, image.height)) {
        image.format = Format::Png;
    } else if (readJpeg(bytes, image.width, image.height)) {
        image.format = Format::Jpeg;
    } else {
        if (refusal != nullptr) {
            *refusal = "not a PNG or JPEG image, or a damaged one";
        }
        return std::nullopt;
    }
    // Multiplied in 64 bits: 70000 x 70000 is about 4.9e9, which fits there but would overflow a
    // 32-bit int.
    if (static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) > kMaxPixels) {
        if (refusal != nullptr) {
            *refusal = std::string(image.format == Format::Png ? "a PNG" : "a JPEG") + " image of " +
                       std::to_string(image.width) + " x " + std::to_string(image.height) +
                       " pixels, more than the " + std::to_string(kMaxPixels) + " pixels an image may have";
        }
        return std::nullopt;
    }
    image.bytes = std::move(bytes);
    return image;
}

std::shared_ptr<ImageLoader> ImageLoader::create() {
    // The manager has no base URL, so only absolute http and https URLs can be loaded.
    return create(HttpRequestManager::create(""), AppEnvironment::current().mainLoop());
}

std::shared_ptr<ImageLoader> ImageLoader::create(std::shared_ptr<HttpRequestManager> manager,
                                                 RunLoop& mainLoop, std::size_t cacheLimit) {
    // The loader must be owned by a shared_ptr, or weak_from_this in load would be empty.
    return std::shared_ptr<ImageLoader>(new ImageLoader(std::move(manager), mainLoop, cacheLimit));
}

ImageLoader& ImageLoader::shared() {
    return AppEnvironment::current().singleton<ImageLoader>([] { return create(); });
}

ImageLoader::ImageLoader(std::shared_ptr<HttpRequestManager> manager, RunLoop& mainLoop,
                         std::size_t cacheLimit)
    : manager_(std::move(manager)), mainLoop_(mainLoop.poster()), cacheLimit_(cacheLimit) {}

void ImageLoader::load(const std::string& url, Arrived arrived) {
    // A cache hit is still posted, so the callback never runs inside load itself.
    if (auto image = cachedImage(url)) {
        mainLoop_.post([image, arrived = std::move(arrived)] {
            if (arrived) {
                arrived(image);
            }
        });
        return;
    }
    // try_emplace adds an empty list only when the URL is absent. first is true only for the call
    // that starts the fetch.
    auto [waiting, first] = waiting_.try_emplace(url);
    waiting->second.push_back(std::move(arrived));
    if (!first) {
        return;  // already being fetched
    }
    // A weak pointer, so a request in flight does not keep the loader alive; if the loader is
    // gone, the reply is dropped.
    std::weak_ptr<ImageLoader> weak = weak_from_this();
    manager_->GET(
        url,
        [weak, url](const std::shared_ptr<HttpOperation>&, const std::vector<std::uint8_t>& bytes) {
            if (auto loader = weak.lock()) {
                std::string refusal;
                // Decoding takes a copy of the bytes, because the reply is passed by const
                // reference.
                std::optional<Image> image = Image::decode(bytes, &refusal);
                loader->fetched(url, std::move(image), refusal);
            }
        },
        [weak, url](const std::shared_ptr<HttpOperation>&, const HttpError& error) {
            if (auto loader = weak.lock()) {
                loader->fetched(url, std::nullopt,
                                std::string(HttpError::kindName(error.kind)) + ": " + error.message);
            }
        });
}

void ImageLoader::fetched(const std::string& url, std::optional<Image> image, std::string_view failure) {
    // The callbacks are taken out and the entry erased before any of them run. A callback that
    // loads the same URL again then finds the cache or starts a new fetch.
    std::vector<Arrived> callbacks;
    if (auto it = waiting_.find(url); it != waiting_.end()) {
        callbacks = std::move(it->second);
        waiting_.erase(it);
    }
    // On failure, only the URL path is logged, and the waiting callbacks are released without
    // being called.
    if (!image) {
        Log::warning("ImageLoader: no image from " + Url::path(url) + " (" + std::string(failure) + ")");
        return;
    }
    auto shared = std::make_shared<const Image>(std::move(*image));
    // The image is cached before the callbacks run, so a load of the same URL from inside a
    // callback is a cache hit.
    remember(url, shared);
    for (const Arrived& arrived : callbacks) {
        if (arrived) {
            arrived(shared);
        }
    }
}

std::shared_ptr<const Image> ImageLoader::cachedImage(const std::string& url) {
    auto it = cache_.find(url);
    if (it == cache_.end()) {
        return nullptr;
    }
    // Moves the URL to the front as the most recently used entry; the iterator stored in the cache
    // entry stays in step with it.
    recentlyUsed_.splice(recentlyUsed_.begin(), recentlyUsed_, it->second.use);
    return it->second.image;
}

// Called only for URLs not in the cache: a URL is fetched only when it is not cached.
void ImageLoader::remember(const std::string& url, const std::shared_ptr<const Image>& image) {
    // An image larger than the whole limit is not cached, but it has still gone to its callbacks.
    if (image->bytes.size() > cacheLimit_) {
        return;
    }
    // Evicts from the back until the new image fits. For example, with a limit of 1000, 900 bytes
    // cached and a new image of 300 bytes, the oldest entries go until at most 700 bytes remain.
    while (cachedBytes_ + image->bytes.size() > cacheLimit_ && !recentlyUsed_.empty()) {
        auto oldest = cache_.find(recentlyUsed_.back());
        cachedBytes_ -= oldest->second.image->bytes.size();
        cache_.erase(oldest);
        recentlyUsed_.pop_back();
    }
    recentlyUsed_.push_front(url);
    // The iterator to the front entry is kept so that cachedImage can move it later.
    cache_[url] = {image, recentlyUsed_.begin()};
    cachedBytes_ += image->bytes.size();
}

}  // namespace platform
