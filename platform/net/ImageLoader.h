#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"

namespace platform {

class HttpRequestManager;

// A fetched picture: its format and size in pixels, read from its headers, and its bytes.
struct Image {
    enum class Format { Png, Jpeg };

    // A picture of more pixels is refused by its header, never decoded (its pixels alone would
    // take more than 256 MiB).
    static constexpr std::uint64_t kMaxPixels = 64u << 20;

    Format format = Format::Png;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;

    // Reads a whole PNG (signature, IHDR, chunks with their CRCs up to IEND) or JPEG (markers
    // from SOI through a frame header and the scans up to EOI) far enough to know its format and
    // size. std::nullopt for any other format, for a damaged or truncated file and for a picture
    // of more than kMaxPixels pixels; refusal, when given, then says which in a few words ("not a
    // PNG or JPEG image, or a damaged one"). Pixels are not decoded.
    static std::optional<Image> decode(std::vector<std::uint8_t> bytes, std::string* refusal = nullptr);
};

// Fetches images by http or https URL on an HTTP request queue and keeps them in memory by URL.
// Used on the main thread; callbacks run later on the main loop. Requests for a URL already
// being fetched share that fetch. A failure (refused URL, transfer, status, an undecodable or
// damaged image, one of too many pixels) calls nothing and logs one line with the reason: the view
// keeps its placeholder. Dropping the
// loader drops the callbacks still waiting.
class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
public:
    using Arrived = std::function<void(const std::shared_ptr<const Image>&)>;

    static constexpr std::size_t kDefaultCacheLimit = 32 * 1024 * 1024;  // bytes of images kept

    // A loader with a request manager of its own, on the current environment.
    static std::shared_ptr<ImageLoader> create();
    static std::shared_ptr<ImageLoader> create(std::shared_ptr<HttpRequestManager> manager, RunLoop& mainLoop,
                                               std::size_t cacheLimit = kDefaultCacheLimit);
    // The current environment's loader, made on first use.
    static ImageLoader& shared();

    // Calls arrived with the image, later: from the cache, or once it is fetched and decoded.
    void load(const std::string& url, Arrived arrived);

    // The cached image for the URL, or nullptr.
    std::shared_ptr<const Image> cachedImage(const std::string& url);

private:
    ImageLoader(std::shared_ptr<HttpRequestManager> manager, RunLoop& mainLoop, std::size_t cacheLimit);
    void fetched(const std::string& url, std::optional<Image> image, std::string_view failure);
    void remember(const std::string& url, const std::shared_ptr<const Image>& image);

    struct Cached {
        std::shared_ptr<const Image> image;
        std::list<std::string>::iterator use;  // place in recentlyUsed_
    };

    std::shared_ptr<HttpRequestManager> manager_;
    RunLoop::Poster mainLoop_;
    std::size_t cacheLimit_;
    std::size_t cachedBytes_ = 0;
    std::map<std::string, Cached> cache_;
    std::list<std::string> recentlyUsed_;                  // most recent first
    std::map<std::string, std::vector<Arrived>> waiting_;  // URLs being fetched, with their callbacks
};

}  // namespace platform
