/*
 * Tests how pictures are found, fetched and shown. Picture::named resolves resource names with or
 * without "@2x" and ".png", preferring the double-scale file and measuring it in points. ImageView
 * shows named pictures and sizes itself to them. For a URL, the view shows its placeholder at once
 * and swaps in the image that ImageLoader fetches and caches. The tests cover fetch failures,
 * oversized headers, stale requests, views destroyed before their image arrives, and Button images
 * by name or URL. The fixture points the environment's resources at a temporary folder of
 * generated files and deletes that folder afterwards.
 */
#include "platform/ui/ImageView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "platform/foundation/AppEnvironment.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Button.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LargePng.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"
#include "tests/support/WaitLimit.h"

using namespace platform;
using testsupport::FixtureFileOptions;
using testsupport::FixtureReply;
using testsupport::FixtureServer;

namespace {

using testsupport::kWaitLimit;

class ImageViewTest : public testsupport::EnvironmentTest {
protected:
    // Each test gets a fresh resources folder: a 2x-only picture, a 1x-only picture, a name with
    // both scales, and a ".png" whose bytes are no image.
    ImageViewTest() {
        resources_ = testsupport::makeTemporaryFolder();
        environment_.env().setResources(resources_);
        write("top-back@2x.png", testsupport::makePng(30, 44));
        write("plain.png", testsupport::makePng(7, 5));
        write("both@2x.png", testsupport::makePng(40, 40));
        write("both.png", testsupport::makePng(10, 10));
        write("broken.png", "not a picture at all, really");
    }
    // Errors during removal are ignored so a failed cleanup cannot throw from the destructor.
    ~ImageViewTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(resources_, ignored);
    }

    void write(const std::string& name, const std::string& bytes) {
        std::ofstream out(resources_ / name, std::ios::binary);
        out << bytes;
    }

    // Runs the main loop until the condition holds or kWaitLimit passes; false means the wait ran
    // out.
    bool runUntil(const std::function<bool()>& done) {
        return environment_.loop().runUntil(done, kWaitLimit);
    }

    std::filesystem::path resources_;
};

}  // namespace

TEST_F(ImageViewTest, NamedImagesResolveWithOrWithoutScaleAndExtension) {
    struct Case {
        const char* name;
        Size size;
        const char* file;
    };
    // A 2x file's pixels are halved into points: 30 x 44 gives 15 x 22. A 1x file keeps its size,
    // even when asked for with "@2x".
    const Case cases[] = {
        {"top-back", {15, 22}, "top-back@2x.png"},
        {"top-back@2x", {15, 22}, "top-back@2x.png"},
        {"top-back.png", {15, 22}, "top-back@2x.png"},
        {"top-back@2x.png", {15, 22}, "top-back@2x.png"},
        {"plain", {7, 5}, "plain.png"},
        {"plain@2x", {7, 5}, "plain.png"},
        {"both", {20, 20}, "both@2x.png"},  // the double-scale file is preferred
    };
    for (const Case& c : cases) {
        const auto picture = Picture::named(c.name);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->size(), c.size) << c.name;
        EXPECT_EQ(picture->path().filename(), c.file) << c.name;
        EXPECT_EQ(picture->name(), c.name) << c.name;  // kept as asked
    }
    // Unknown names, an empty name, a bare suffix, an undecodable file, and names with "../" or a
    // folder are all refused.
    for (const char* missing : {"nothing", "", "@2x", "broken", "../plain", "sub/plain"}) {
        EXPECT_FALSE(Picture::named(missing)) << missing;
    }
}

TEST_F(ImageViewTest, AViewShowsANamedImageAndSizesToIt) {
    auto view = View::make<ImageView>(Rect(3, 4, 100, 100));
    EXPECT_TRUE(view->setImageNamed("top-back"));
    EXPECT_EQ(view->imageName(), "top-back");
    // sizeToFit keeps the origin (3, 4) and takes the picture's point size.
    view->sizeToFit();
    EXPECT_EQ(view->frame(), Rect(3, 4, 15, 22));
    EXPECT_NE(view->describe().find("image=\"top-back\""), std::string::npos) << view->describe();

    // Built from a picture, a view gets a frame at the origin of the picture's size: 7 x 5.
    auto sized = View::make<ImageView>(Picture::named("plain"));
    EXPECT_EQ(sized->frame(), Rect(0, 0, 7, 5));

    // A failed lookup returns false and clears the image that was shown, so the view then wants no
    // size at all.
    EXPECT_FALSE(view->setImageNamed("missing"));
    EXPECT_FALSE(view->image());
    EXPECT_EQ(view->sizeThatFits(Size{50, 50}), (Size{0, 0}));
}

TEST_F(ImageViewTest, AUrlShowsThePlaceholderAtOnceThenTheFetchedImage) {
    FixtureServer server;
    FixtureFileOptions png;
    png.mediaType = "image/png";
    server.serveBytes("logo.png", testsupport::makePng(12, 9), png);
    auto view = View::make<ImageView>(Rect(0, 0, 50, 50));

    // The placeholder is set synchronously: the name is visible before any loop turn.
    view->setImageWithUrl(server.url("logo.png"), Picture::named("plain"));
    EXPECT_EQ(view->imageName(), "plain");
    EXPECT_EQ(view->requestedUrl(), server.url("logo.png"));
    // Named pictures carry an empty url, so a non-empty url marks the arrival of the fetched
    // image.
    ASSERT_TRUE(runUntil([&] { return view->image() && !view->image()->url().empty(); }));
    EXPECT_EQ(view->image()->url(), server.url("logo.png"));
    EXPECT_EQ(view->image()->size(), (Size{12, 9}));
    // Once the fetched image replaces it, the placeholder's name is cleared.
    EXPECT_EQ(view->imageName(), "");
    EXPECT_NE(view->describe().find("image=" + server.url("logo.png")), std::string::npos);

    // Cached now: a second view shows it at once, without another request.
    auto again = View::make<ImageView>();
    // The second view gets the cached image without running the loop, and the server still counts
    // one request.
    again->setImageWithUrl(server.url("logo.png"), Picture::named("plain"));
    ASSERT_TRUE(again->image());
    EXPECT_EQ(again->image()->url(), server.url("logo.png"));
    EXPECT_EQ(server.requestCount("logo.png"), 1u);
}

TEST_F(ImageViewTest, FailuresKeepThePlaceholder) {
    FixtureServer server;
    server.reply("missing.png", FixtureReply(404, "text/html", "<html>gone</html>"));
    server.serveBytes("notimage.png", "plain text, not a picture");
    for (const std::string& url : {server.url("missing.png"), server.url("notimage.png")}) {
        LogCapture log;
        auto view = View::make<ImageView>();
        view->setImageWithUrl(url, Picture::named("plain"));
        // The loader reports the failure on the main loop, then drops it.
        ASSERT_TRUE(runUntil([&] { return log.contains("no image from"); })) << url;
        // Drains any work queued after the log line before checking the view.
        environment_.loop().runUntilIdle();
        EXPECT_EQ(view->imageName(), "plain") << url;
        // With only the placeholder showing, the description still reports the requested URL.
        EXPECT_NE(view->describe().find("url=" + url), std::string::npos) << view->describe();
    }

    // Not http or https: nothing is fetched, the placeholder stays.
    auto local = View::make<ImageView>();
    // The count of 2 below covers only the two requests above, so this URL made no request.
    local->setImageWithUrl("file:///etc/passwd", Picture::named("plain"));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(local->imageName(), "plain");
    EXPECT_EQ(server.requestCount(), 2u);
}

// A picture of more than 64 Mi pixels (67,108,864: 8192 x 8192) is refused by its header, as any
// picture that cannot be decoded: the placeholder stays and the log says why. A 20000 x 20000 PNG of
// 389 KB arrived as a picture, and drawing it took 1.6 GB and minutes.
TEST_F(ImageViewTest, APictureOfTooManyPixelsIsRefusedByItsHeaderAndKeepsThePlaceholder) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        const char* refusal;  // "" for a picture that is shown
    };
    // 8193 x 8192 is 67,117,056 pixels and 67108865 x 1 is one over the limit; 8192 x 8192 is
    // exactly 67,108,864 and is shown, so the limit itself is allowed.
    const Case cases[] = {
        {20000, 20000,
         "a PNG image of 20000 x 20000 pixels, more than the 67108864 pixels an image may have"},
        {8193, 8192, "a PNG image of 8193 x 8192 pixels, more than the 67108864 pixels an image may have"},
        {67108865, 1, "a PNG image of 67108865 x 1 pixels, more than the 67108864 pixels an image may have"},
        {8192, 8192, ""},
    };
    FixtureServer server;
    FixtureFileOptions png;
    png.mediaType = "image/png";
    for (const Case& picture : cases) {
        const std::string name =
            std::to_string(picture.width) + "x" + std::to_string(picture.height) + ".png";
        SCOPED_TRACE(name);
        // Compressed PNGs keep these huge dimensions in small files, so only the header decides
        // the outcome.
        server.serveBytes(name, testsupport::makeCompressedPng(picture.width, picture.height), png);
        LogCapture log;
        auto view = View::make<ImageView>();
        view->setImageWithUrl(server.url(name), Picture::named("plain"));
        const auto arrived = [&] { return view->image() && !view->image()->url().empty(); };
        // Waits for either outcome, arrival or a logged failure, so a refusal does not sit out the
        // whole wait limit.
        ASSERT_TRUE(runUntil([&] { return arrived() || log.contains("no image from"); }));
        environment_.loop().runUntilIdle();
        // An empty refusal marks the one case expected to arrive at its full pixel size.
        if (picture.refusal[0] == '\0') {
            ASSERT_TRUE(arrived());
            EXPECT_EQ(view->image()->size(),
                      (Size{static_cast<double>(picture.width), static_cast<double>(picture.height)}));
            continue;
        }
        EXPECT_EQ(view->imageName(), "plain") << view->describe();
        EXPECT_TRUE(log.contains(picture.refusal)) << testing::PrintToString(log.lines());
        // A refused picture is also kept out of the loader's cache.
        EXPECT_EQ(ImageLoader::shared().cachedImage(server.url(name)), nullptr);
    }
}

TEST_F(ImageViewTest, ANewerUrlWinsOverAnOlderRequestThatArrivesLater) {
    FixtureServer server;
    server.serveBytes("old.png", testsupport::makePng(3, 3));
    server.serveBytes("new.png", testsupport::makePng(4, 4));
    // Held replies let both requests be in flight before either answers.
    server.holdReplies();
    auto view = View::make<ImageView>();
    view->setImageWithUrl(server.url("old.png"));
    ASSERT_TRUE(server.waitForRequests(environment_.loop(), 1));
    view->setImageWithUrl(server.url("new.png"), Picture::named("plain"));
    ASSERT_TRUE(server.waitForRequests(environment_.loop(), 2));
    server.releaseReplies();

    // Both images reach the loader's cache; only the newer one reaches the view.
    ImageLoader& loader = ImageLoader::shared();
    ASSERT_TRUE(runUntil([&] {
        return loader.cachedImage(server.url("old.png")) && loader.cachedImage(server.url("new.png"));
    }));
    // Both fetches completing does not guarantee delivery to the view; the idle run lets both
    // deliveries happen before the check.
    environment_.loop().runUntilIdle();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->url(), server.url("new.png"));

    // Setting an image directly also wins over a fetch under way.
    server.serveBytes("late.png", testsupport::makePng(5, 5));
    server.holdReplies();
    view->setImageWithUrl(server.url("late.png"));
    // A named picture set after a URL request must not be overwritten when that request's image
    // arrives.
    view->setImageNamed("plain");
    server.releaseReplies();
    ASSERT_TRUE(runUntil([&] { return loader.cachedImage(server.url("late.png")) != nullptr; }));
    environment_.loop().runUntilIdle();
    EXPECT_EQ(view->imageName(), "plain");
}

TEST_F(ImageViewTest, AViewGoneBeforeItsImageArrivesIsLeftAlone) {
    FixtureServer server;
    server.serveBytes("a.png", testsupport::makePng(2, 2));
    // The reply is held until the view's scope has ended, so the image arrives with no view to
    // receive it.
    server.holdReplies();
    std::weak_ptr<ImageView> weak;
    {
        auto view = View::make<ImageView>();
        weak = view;
        view->setImageWithUrl(server.url("a.png"));
        ASSERT_TRUE(server.waitForRequests(environment_.loop(), 1));
    }
    EXPECT_TRUE(weak.expired());
    server.releaseReplies();
    // The fetch still completes into the cache; the test passes if delivering it with the view
    // gone does nothing harmful.
    ASSERT_TRUE(runUntil([&] { return ImageLoader::shared().cachedImage(server.url("a.png")) != nullptr; }));
    environment_.loop().runUntilIdle();
}

TEST_F(ImageViewTest, ButtonsTakeResourceImagesByName) {
    auto button = View::make<Button>(Rect(0, 0, 43, 41.5));
    button->setBackgroundImage("both", ControlStateNormal);
    button->setBackgroundImage("plain", ControlStateSelected);
    button->setImage("top-back", ControlStateNormal);
    button->setImage("missing", ControlStateSelected);  // no such image: the normal one shows
    EXPECT_EQ(button->currentBackgroundImage()->name(), "both");
    EXPECT_EQ(button->imageView().imageName(), "top-back");
    // Width 20 comes from the 20 x 20 background and height 22 from the 15 x 22 image.
    EXPECT_EQ(button->sizeThatFits(Size{}), (Size{20, 22}));  // the wider background, the taller image
    button->setSelected(true);
    EXPECT_EQ(button->currentBackgroundImage()->name(), "plain");
    // The selected state has no image of its own, so the normal image is used.
    EXPECT_EQ(button->imageView().imageName(), "top-back");
    // Selected background "plain" is 7 x 5, so the image's 15 x 22 decides both sides.
    EXPECT_EQ(button->sizeThatFits(Size{}), (Size{15, 22}));

    const auto stretched = Picture::named("plain")->stretchable(EdgeInsets{6, 6, 6, 6});
    button->setBackgroundImage(stretched, ControlStateSelected);
    EXPECT_EQ(button->currentBackgroundImage()->capInsets(), (EdgeInsets{6, 6, 6, 6}));
    // Stretchable keeps the picture's own size; only the cap insets are added.
    EXPECT_EQ(button->currentBackgroundImage()->size(), (Size{7, 5}));
}

TEST_F(ImageViewTest, AButtonBackgroundFromAUrlShowsOnceFetchedAndOnlyFromTheWeb) {
    FixtureServer server;
    FixtureFileOptions png;
    png.mediaType = "image/png";
    server.serveBytes("shot.png", testsupport::makePng(145, 280), png);
    auto button = View::make<Button>(Rect(10, 10, 145, 280));
    button->setBackgroundImage("plain", ControlStateNormal);

    button->setBackgroundImageWithUrl(server.url("shot.png"));
    // None until it has arrived: not the placeholder of another picture.
    EXPECT_FALSE(button->currentBackgroundImage());
    EXPECT_EQ(button->backgroundImageUrlForState(ControlStateNormal), server.url("shot.png"));
    ASSERT_TRUE(runUntil([&] { return button->currentBackgroundImage().has_value(); }));
    EXPECT_EQ(button->currentBackgroundImage()->url(), server.url("shot.png"));
    EXPECT_EQ(button->currentBackgroundImage()->size(), (Size{145, 280}));

    // Other schemes are never fetched; a later request wins over one still under way.
    for (const std::string url : {"file:///etc/passwd", "ftp://example.com/a.png"}) {
        // Each non-web URL replaces the fetched background with none, and no request is sent.
        button->setBackgroundImageWithUrl(url);
        environment_.loop().runUntilIdle();
        EXPECT_FALSE(button->currentBackgroundImage()) << url;
    }
    server.serveBytes("slow.png", testsupport::makePng(3, 3), png);
    button->setBackgroundImageWithUrl(server.url("slow.png"));
    button->setBackgroundImage("plain", ControlStateNormal);
    ASSERT_TRUE(runUntil([&] { return server.requestCount("slow.png") == 1; }));
    // Runs 0.3 seconds more, giving the slow reply time to arrive before checking that the named
    // background still wins.
    environment_.loop().runUntil([] { return false; }, 0.3);
    EXPECT_EQ(button->currentBackgroundImage()->name(), "plain");
}
