/*
 * Checks that Image::decode reads the format and pixel size from PNG and JPEG bytes and refuses
 * truncated, damaged or foreign data, then drives ImageLoader against a local FixtureServer. PNG
 * bytes come from the test-support helpers, and JPEG bytes are built here as a minimal grey
 * baseline file whose scan length depends on the size. Each loader test passes a shared vector
 * that the completion callback appends to. It then spins the environment's main loop until the
 * expected arrivals appear, and checks caching, shared fetches, failure logging, eviction and the
 * loader's lifetime.
 */
#include "platform/net/ImageLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpRequestManager.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"
#include "tests/support/WaitLimit.h"

using platform::Image;
using platform::ImageLoader;
using platform::LogCapture;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using testsupport::FixtureServer;

namespace {

using testsupport::kWaitLimit;

using Bytes = std::vector<std::uint8_t>;

// Appends the low `size` bytes of `value`, most significant first; for example, 300 with size 2
// gives 0x01 then 0x2C. Higher bits beyond `size` bytes are dropped.
void putBigEndian(Bytes& out, std::uint32_t value, int size) {
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// Short aliases for the support helpers: pngChunk appends a named chunk with its data, and makePng
// builds a PNG of the given width and height.
constexpr auto pngChunk = &testsupport::appendPngChunk;
constexpr auto makePng = &testsupport::makePngBytes;

// A grey baseline JPEG of that size: every 8x8 block is flat, coded with one-symbol Huffman
// tables (DC difference 0, then end of block), two bits a block.
Bytes makeJpeg(std::uint16_t width, std::uint16_t height) {
    Bytes jpeg = {0xFF, 0xD8};
    append(jpeg, {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    append(jpeg, {0xFF, 0xDB, 0x00, 0x43, 0x00});
    jpeg.insert(jpeg.end(), 64, 1);
    // SOF0 frame header: 8-bit precision, then height before width as the format orders them, then
    // one component with 1x1 sampling using quantisation table 0.
    append(jpeg, {0xFF, 0xC0, 0x00, 0x0B, 8});
    putBigEndian(jpeg, height, 2);
    putBigEndian(jpeg, width, 2);
    append(jpeg, {1, 1, 0x11, 0});
    // Each of the two tables has one code of length 1, so every coded symbol costs one bit: one DC
    // symbol and one AC symbol make the two bits a block.
    for (std::uint8_t table : {0x00, 0x10}) {  // DC table 0, AC table 0: one code "0" for symbol 0
        append(jpeg, {0xFF, 0xC4, 0x00, 0x14, table, 1});
        jpeg.insert(jpeg.end(), 15, 0);
        jpeg.push_back(0);
    }
    // Start of scan for the single component using DC and AC table 0, spectral range 0 to 63, so
    // the entropy-coded data follows directly.
    append(jpeg, {0xFF, 0xDA, 0x00, 0x08, 1, 1, 0x00, 0, 63, 0});
    // The scan covers whole 8x8 blocks, so each dimension rounds up: 17x9 gives 3 by 2, which is 6
    // blocks, 12 bits, one zero byte, then 0xFF >> 4 = 0x0F for the last four data bits plus four
    // padding ones.
    const std::size_t blocks = ((width + 7) / 8) * ((height + 7) / 8);
    const std::size_t bits = 2 * blocks;
    jpeg.insert(jpeg.end(), bits / 8, 0x00);
    if (bits % 8 != 0) {
        jpeg.push_back(static_cast<std::uint8_t>(0xFF >> (bits % 8)));  // padded with ones
    }
    append(jpeg, {0xFF, 0xD9});
    return jpeg;
}

// Converts bytes to a string of the same bytes, for the server's body argument and for printing a
// failing input.
std::string text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// ---- reading headers

TEST(Image, PngAndJpegGiveTheirFormatAndSize) {
    const auto png = Image::decode(makePng(3, 2));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->format, Image::Format::Png);
    EXPECT_EQ(png->width, 3);
    EXPECT_EQ(png->height, 2);
    // The decoded image keeps the whole input, not just the header fields.
    EXPECT_EQ(png->bytes, makePng(3, 2));

    // A width above 255 checks that both bytes of the big-endian width are read.
    const auto wide = Image::decode(makePng(300, 1));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width, 300);

    const auto jpeg = Image::decode(makeJpeg(17, 9));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->format, Image::Format::Jpeg);
    EXPECT_EQ(jpeg->width, 17);
    EXPECT_EQ(jpeg->height, 9);
}

TEST(Image, EveryTruncationOfAValidImageIsRefused) {
    for (const Bytes& whole : {makePng(5, 4), makeJpeg(20, 10)}) {
        // Every proper prefix is tried, from the empty one up to one byte short, so no cut point
        // may yield an image.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            EXPECT_FALSE(
                Image::decode(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size))))
                << size << " of " << whole.size() << " bytes";
        }
    }
}

TEST(Image, DamagedOrOtherFilesAreRefused) {
    Bytes badCrc = makePng(4, 4);
    badCrc[20] ^= 0x01;  // a bit of the height: the header's CRC no longer matches
    Bytes zeroWidth = makePng(0, 4);
    Bytes noData;  // signature, IHDR, IEND: no image data
    {
        const Bytes png = makePng(1, 1);
        // Keeps the 8-byte signature plus the 25-byte IHDR chunk (length, type, 13 data bytes,
        // CRC), then closes with IEND so the file is well formed apart from having no data.
        noData.assign(png.begin(), png.begin() + 33);
        pngChunk(noData, "IEND", {});
    }
    Bytes jpegZeroHeight = makeJpeg(8, 8);
    // The APP0 segment appended above is 18 bytes and DQT is 5 header bytes plus 64 table bytes,
    // so this index lands on the 0xFF of the SOF0 marker.
    const std::size_t frame = 2 + 18 + 69;  // SOI, APP0, DQT, then the SOF0 marker
    ASSERT_EQ(jpegZeroHeight[frame + 1], 0xC0);
    // Bytes five and six after the marker are the big-endian height written by makeJpeg.
    jpegZeroHeight[frame + 5] = 0;
    jpegZeroHeight[frame + 6] = 0;
    Bytes scanBeforeFrame = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 1, 0, 0, 63, 0, 0x00, 0xFF, 0xD9};
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};
    const std::string page = "<html>404</html>";
    const Bytes html(page.begin(), page.end());

    for (const Bytes& bytes :
         {badCrc, zeroWidth, noData, jpegZeroHeight, scanBeforeFrame, gif, html, Bytes{}}) {
        EXPECT_FALSE(Image::decode(bytes)) << text(bytes).substr(0, 8);
    }
}

// ---- the loader

class ImageLoaderTest : public testsupport::EnvironmentTest {
protected:
    // Loads the URL; the count goes up each time an image arrives.
    void load(const std::string& url, std::shared_ptr<std::vector<std::shared_ptr<const Image>>> arrived,
              ImageLoader* loader = nullptr) {
        (loader ? *loader : *loader_).load(url, [arrived](const std::shared_ptr<const Image>& image) {
            arrived->push_back(image);
        });
    }
    using Arrivals = std::shared_ptr<std::vector<std::shared_ptr<const Image>>>;
    static Arrivals arrivals() { return std::make_shared<std::vector<std::shared_ptr<const Image>>>(); }

    // Spins the environment's main loop until `done` holds; false means kWaitLimit ran out first.
    bool runUntil(const std::function<bool()>& done) {
        return environment_.loop().runUntil(done, kWaitLimit);
    }

    FixtureServer server_;
    // Created with defaults for each test, so cache and in-flight state never carry over between
    // tests.
    std::shared_ptr<ImageLoader> loader_ = ImageLoader::create();
};

TEST_F(ImageLoaderTest, FetchedImagesArriveOnTheMainLoopWithTheirSize) {
    FixtureFileOptions png;
    png.mediaType = "image/png";
    server_.serveBytes("img/a.png", text(makePng(12, 7)), png);
    server_.serveBytes("img/b.jpg", text(makeJpeg(40, 30)));  // any media type will do
    Arrivals a = arrivals();
    Arrivals b = arrivals();
    load(server_.url("img/a.png"), a);
    load(server_.url("img/b.jpg"), b);
    // Checked before the loop runs, so a callback made inside load() would fail here.
    EXPECT_TRUE(a->empty());

    ASSERT_TRUE(runUntil([&] { return a->size() == 1 && b->size() == 1; }));
    EXPECT_EQ((*a)[0]->format, Image::Format::Png);
    EXPECT_EQ((*a)[0]->width, 12);
    EXPECT_EQ((*a)[0]->height, 7);
    EXPECT_EQ((*a)[0]->bytes, makePng(12, 7));
    EXPECT_EQ((*b)[0]->format, Image::Format::Jpeg);
    EXPECT_EQ((*b)[0]->width, 40);
    EXPECT_EQ((*b)[0]->height, 30);
}

TEST_F(ImageLoaderTest, ACachedImageArrivesAgainWithoutASecondRequest) {
    server_.serveBytes("img/a.png", text(makePng(2, 2)));
    Arrivals first = arrivals();
    load(server_.url("img/a.png"), first);
    ASSERT_TRUE(runUntil([&] { return first->size() == 1; }));

    const auto cached = loader_->cachedImage(server_.url("img/a.png"));
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->width, 2);
    Arrivals second = arrivals();
    load(server_.url("img/a.png"), second);
    // A cache hit is still delivered through the loop, so the caller sees the same ordering as for
    // a fetch.
    EXPECT_TRUE(second->empty());  // later, not inside the call
    environment_.loop().runUntilIdle();
    ASSERT_EQ(second->size(), 1u);
    // The very object held in the cache is handed out, not a new decode.
    EXPECT_EQ((*second)[0], cached);
    EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(ImageLoaderTest, RequestsForAUrlBeingFetchedShareTheFetch) {
    server_.serveBytes("img/a.png", text(makePng(2, 3)));
    // With replies held, all three loads are registered while the first fetch is still open.
    // waitForRequests then confirms that exactly that fetch reached the server before it is
    // answered.
    server_.holdReplies();
    std::vector<Arrivals> all = {arrivals(), arrivals(), arrivals()};
    for (const Arrivals& arrived : all) {
        load(server_.url("img/a.png"), arrived);
    }
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 1));
    server_.releaseReplies();

    ASSERT_TRUE(runUntil([&] {
        return std::all_of(all.begin(), all.end(),
                           [](const Arrivals& arrived) { return arrived->size() == 1; });
    }));
    EXPECT_EQ((*all[0])[0], (*all[2])[0]);
    EXPECT_EQ(server_.requestCount(), 1u);
}

TEST_F(ImageLoaderTest, AFailureCallsNothingLogsOneLineAndIsNotCached) {
    Bytes damaged = makePng(4, 4);
    // Cutting off the last six bytes breaks the final chunk, so the download succeeds but decoding
    // fails.
    damaged.erase(damaged.end() - 6, damaged.end());
    server_.serveBytes("img/damaged.png", text(damaged));
    server_.reply("img/page.png", FixtureReply(200, "text/html", "<html>login</html>"));
    const std::vector<std::string> urls = {server_.url("img/damaged.png"), server_.url("img/page.png"),
                                           server_.url("img/missing.png"), "file:///etc/passwd",
                                           "ftp://127.0.0.1/a.png"};
    for (const std::string& url : urls) {
        LogCapture capture;
        Arrivals arrived = arrivals();
        load(url, arrived);
        // A failed load calls nothing back, so the log line is the only sign it has ended.
        // runUntilIdle then lets any late callback or second log line surface before the checks.
        ASSERT_TRUE(runUntil([&] { return capture.contains("ImageLoader"); })) << url;
        environment_.loop().runUntilIdle();
        EXPECT_TRUE(arrived->empty()) << url;
        const std::vector<std::string> lines = capture.lines();
        EXPECT_EQ(std::count_if(
                      lines.begin(), lines.end(),
                      [](const std::string& line) { return line.find("ImageLoader") != std::string::npos; }),
                  1)
            << url;
        EXPECT_EQ(loader_->cachedImage(url), nullptr);
    }
    EXPECT_EQ(server_.requestCount(), 3u);  // the file and ftp URLs were never fetched

    Arrivals again = arrivals();
    load(server_.url("img/damaged.png"), again);
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 4));  // a failure is tried again next time
}

TEST_F(ImageLoaderTest, TheCacheKeepsTheMostRecentlyUsedImagesWithinItsLimit) {
    const Bytes image = makePng(10, 10);
    // The cache limit equals the byte size of two of these identical images, so a third forces an
    // eviction.
    auto loader =
        ImageLoader::create(platform::HttpRequestManager::create(""), environment_.loop(), 2 * image.size());
    for (const char* name : {"a", "b", "c"}) {
        server_.serveBytes(std::string("img/") + name, text(image));
    }
    // Each fetch waits for its own arrival, so cache order follows call order.
    auto fetch = [&](const char* name) {
        Arrivals arrived = arrivals();
        load(server_.url(std::string("img/") + name), arrived, loader.get());
        ASSERT_TRUE(runUntil([&] { return arrived->size() == 1; }));
    };
    fetch("a");
    fetch("b");
    fetch("a");  // from the cache; "b" is now the least recently used
    fetch("c");  // no room for three: "b" goes
    EXPECT_NE(loader->cachedImage(server_.url("img/a")), nullptr);
    EXPECT_EQ(loader->cachedImage(server_.url("img/b")), nullptr);
    EXPECT_NE(loader->cachedImage(server_.url("img/c")), nullptr);
    // Three requests for a, b and c: the second "a" came from the cache.
    EXPECT_EQ(server_.requestCount(), 3u);
}

TEST_F(ImageLoaderTest, ADroppedLoaderCallsNothing) {
    server_.serveBytes("img/a.png", text(makePng(2, 2)));
    server_.holdReplies();
    Arrivals arrived = arrivals();
    load(server_.url("img/a.png"), arrived);
    ASSERT_TRUE(server_.waitForRequests(environment_.loop(), 1));
    server_.releaseReplies();
    std::weak_ptr<ImageLoader> watch = loader_;
    loader_.reset();  // waits for its fetch, whose reply is then on its way to the main loop
    // Expired means nothing else held a strong reference, so the pending reply can reach only a
    // destroyed loader.
    EXPECT_TRUE(watch.expired());

    environment_.loop().runUntilIdle();
    EXPECT_TRUE(arrived->empty());
}

TEST_F(ImageLoaderTest, TheEnvironmentHasOneSharedLoader) {
    server_.serveBytes("img/a.png", text(makePng(6, 5)));
    ImageLoader& shared = ImageLoader::shared();
    // Repeated calls return the same object.
    EXPECT_EQ(&shared, &ImageLoader::shared());
    Arrivals arrived = arrivals();
    load(server_.url("img/a.png"), arrived, &shared);
    ASSERT_TRUE(runUntil([&] { return arrived->size() == 1; }));
    EXPECT_EQ((*arrived)[0]->height, 5);
}

}  // namespace
