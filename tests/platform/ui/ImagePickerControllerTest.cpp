/*
 * Tests the image picker from end to end: a fixture presents an ImagePickerController over a key
 * 320 x 568 window and wires it to a delegate that records picks and cancels. Album photos from
 * the environment's home "Photos" folder and photos offered to PhotoLibrary end up as thumbnails
 * in a square grid. The tests check that grid through frames, rendered pixels, on-screen texts and
 * the console's screen description. They also drive it with taps, and they check how pickFile
 * reports files that are not images.
 */
#include "platform/ui/ImagePickerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhotoGridView.h"
#include "platform/ui/PhotoLibrary.h"
#include "platform/ui/PhotoThumbnail.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenDescription.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/Window.h"
#include "tests/support/LargePng.h"
#include "tests/support/PngPixels.h"
#include "tests/support/ScreenDriver.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"

namespace platform {
namespace {

// Delegate that stores each pick's info and counts cancels, then dismisses the picker without
// animation, so a test can see afterwards whether any picker is still presented.
class PickRecorder : public ImagePickerControllerDelegate {
public:
    std::vector<ImagePickerInfo> picked;
    int cancels = 0;

    void didFinishPickingMediaWithInfo(ImagePickerController& picker, const ImagePickerInfo& info) override {
        picked.push_back(info);
        picker.dismissViewController(false);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        picker.dismissViewController(false);
    }
};

class ImagePickerTest : public testsupport::EnvironmentTest {
protected:
    // The root must be in a key, visible window, and the loop run to idle, before present() can
    // show a picker over it.
    ImagePickerTest() {
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        environment_.loop().runUntilIdle();
    }

    // Creates the folder when it is missing and writes a generated PNG of the given pixel size
    // under the given name, returning its full path.
    std::filesystem::path writePng(const std::filesystem::path& folder, const std::string& name,
                                   std::uint32_t width, std::uint32_t height) {
        std::filesystem::create_directories(folder);
        auto path = folder / name;
        const auto bytes = testsupport::makePngBytes(width, height);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path album() const { return environment_.home() / "Photos"; }

    // Runs the loop to idle and lays the window out before returning, so the grid and its
    // thumbnails already have frames when a test reads them.
    std::shared_ptr<ImagePickerController> present() {
        auto picker = ViewController::make<ImagePickerController>();
        picker->setDelegate(recorder_);
        root_->presentViewController(picker, false);
        environment_.loop().runUntilIdle();
        window_->layoutIfNeeded();
        return picker;
    }
    // Lays the window out first, so the description reflects current frames rather than those of
    // the last layout pass.
    std::string screenText() {
        window_->layoutIfNeeded();
        ScreenLookup lookup(window_);
        ScreenDescription screen(lookup);
        screen.describeScreen(*window_);
        return screen.text();
    }
    // Every label's text in the view's subtree.
    static void collectLabelTexts(const View& view, std::vector<std::string>& texts) {
        if (const auto* label = dynamic_cast<const Label*>(&view)) {
            texts.push_back(label->text());
        }
        for (const auto& subview : view.subviews()) {
            collectLabelTexts(*subview, texts);
        }
    }

    // 320 x 568 points is the size every expected frame and pixel rectangle in these tests is
    // worked out from.
    std::shared_ptr<Window> window_ = View::make<Window>(Rect(0, 0, 320, 568));
    std::shared_ptr<ViewController> root_ = ViewController::make<ViewController>();
    std::shared_ptr<PickRecorder> recorder_ = std::make_shared<PickRecorder>();
};

TEST_F(ImagePickerTest, ShowsTheAlbumAndTheOfferedPhotosAsASquareGridWithoutConsoleWords) {
    // Files are written out of name order; the expected list is sorted by file name, so the grid
    // must order them itself rather than keep the order they were created in.
    writePng(album(), "IMG_0002.png", 30, 20);
    writePng(album(), "IMG_0001.png", 20, 30);
    // An upper-case ".PNG" extension still counts as a photo.
    writePng(album(), "IMG_0003.PNG", 10, 10);
    writePng(album(), "IMG_0004.png", 40, 40);
    std::ofstream(album() / "notes.txt") << "not a photo";
    const auto sample = writePng(environment_.home() / "docs", "sample-photo.png", 160, 120);
    // The offered sample comes after the four album photos, starting a second row; the offered
    // path that does not exist yields no thumbnail.
    PhotoLibrary::shared().offerPhotos({sample, environment_.home() / "missing.png"});

    auto picker = present();
    ASSERT_NE(picker->photoGrid(), nullptr);

    struct Expected {
        std::string name;
        Rect frame;
    };
    // 320 points, four columns 2 points apart: 78.5-point squares; rows start 2 points down.
    const std::vector<Expected> expected = {
        {"IMG_0001.png", Rect(0, 2, 78.5, 78.5)},        {"IMG_0002.png", Rect(80.5, 2, 78.5, 78.5)},
        {"IMG_0003.PNG", Rect(161, 2, 78.5, 78.5)},      {"IMG_0004.png", Rect(241.5, 2, 78.5, 78.5)},
        {"sample-photo.png", Rect(0, 82.5, 78.5, 78.5)},
    };
    // Thumbnails are in grid order: four per row, then the sample alone at x 0, y 2 + 78.5 + 2 =
    // 82.5.
    const auto& thumbnails = picker->photoGrid()->thumbnails();
    ASSERT_EQ(thumbnails.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(thumbnails[i]->file().filename().string(), expected[i].name);
        EXPECT_EQ(thumbnails[i]->frame(), expected[i].frame);
        EXPECT_TRUE(thumbnails[i]->picture().has_value());
    }
    // The grid starts below the 64-point bar and fills the rest of the screen: 568 - 64 = 504
    // high.
    EXPECT_EQ(picker->photoGrid()->frame(), Rect(0, 64, 320, 504));

    // The picture holds no console syntax: no label says "pick", and the bar has its title and 取消.
    std::vector<std::string> labels;
    collectLabelTexts(*picker->view(), labels);
    for (const auto& text : labels) {
        EXPECT_EQ(text.find("pick"), std::string::npos) << text;
    }
    // The bar's title label is one of the collected texts.
    EXPECT_NE(std::find(labels.begin(), labels.end(), "照片"), labels.end());

    // The console's text lists the photos, a row of the grid a line.
    const std::string text = screenText();
    // The four photos of the first row share one line, each as "[photo name]", separated by two
    // spaces.
    EXPECT_NE(
        text.find("[photo IMG_0001.png]  [photo IMG_0002.png]  [photo IMG_0003.PNG]  [photo IMG_0004.png]\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("[photo sample-photo.png]\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("notes.txt"), std::string::npos) << text;
    EXPECT_EQ(text.find("missing.png"), std::string::npos) << text;
}

TEST_F(ImagePickerTest, AThumbnailFillsItsSquareAndStaysInside) {
    // A wide grey photo (0x80): filling the square cuts its sides; fitting would leave white bands.
    writePng(album(), "IMG_0001.png", 40, 10);
    present();
    const auto png = environment_.home() / "picker.png";
    // Renders the whole window, so pixel positions are window points: grid top 64 plus the row's
    // 2-point offset gives 66.
    ASSERT_TRUE(Renderer::renderToPng(*window_, png));
    testsupport::PngPixels pixels(png);
    ASSERT_TRUE(pixels.ok());
    const testsupport::Rgba grey{128, 128, 128, 255};
    // The square in window points: (0, 66) to (78.5, 144.5).
    EXPECT_EQ(pixels.countUnlike(Rect(0, 66, 78.5, 78.5), grey, 12), 0);
    // Nothing of the photo beside the square or below it.
    EXPECT_EQ(pixels.countUnlike(Rect(79, 66, 240, 78.5), testsupport::kWhite, 12), 0);
    // From 145 down, just below the square's bottom edge at 144.5.
    EXPECT_EQ(pixels.countUnlike(Rect(0, 145, 320, 100), testsupport::kWhite, 12), 0);
    // The bar: no console words drawn at the middle of the page where the hint used to be.
    EXPECT_EQ(pixels.countUnlike(Rect(0, 250, 320, 100), testsupport::kWhite, 12), 0);
}

TEST_F(ImagePickerTest, TheBarSpeaksTheAppsChinese) {
    present();
    struct Shown {
        const char* text;
        const char* what;
    };
    const Shown inChinese[] = {{"照片", "the title"}, {"取消", "the cancel button"}};
    const std::vector<TextOnScreen> texts = Renderer::textsOnScreen(*window_);
    for (const Shown& shown : inChinese) {
        SCOPED_TRACE(shown.what);
        const auto found = std::find_if(texts.begin(), texts.end(), [&](const TextOnScreen& text) {
            // Text positions are in pixels at twice the point scale, so y below 128 pixels places
            // the text inside the 64-point bar; it must also be shown, not hidden.
            return text.text == shown.text && text.shows && text.pixels.y() < 64 * 2;
        });
        EXPECT_NE(found, texts.end());
    }
    for (const char* english : {"Photos", "Cancel"}) {
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [&](const TextOnScreen& text) { return text.text == english; }),
                  0)
            << english;
    }
    testsupport::ScreenDriver driver(window_);
    // Tapping the cancel text must reach the delegate's cancel method exactly once.
    ASSERT_TRUE(driver.tapText("取消")) << driver.lastError();
    EXPECT_EQ(recorder_->cancels, 1);
}

TEST_F(ImagePickerTest, ATapOnAThumbnailPicksThatPhotoAsPickDoes) {
    writePng(album(), "IMG_0001.png", 30, 20);
    writePng(album(), "IMG_0002.png", 50, 40);
    auto picker = present();
    // Set after presentation, so the tap must also produce an edited image.
    picker->setAllowsEditing(true);
    testsupport::ScreenDriver driver(window_);
    // The tap is found by the thumbnail's text "photo IMG_0002.png", the same words the screen
    // description shows between brackets.
    ASSERT_TRUE(driver.tapText("photo IMG_0002.png")) << driver.lastError();
    ASSERT_EQ(recorder_->picked.size(), 1u);
    ASSERT_TRUE(recorder_->picked[0].originalImage.has_value());
    // The picked image keeps the file's pixel size (50 x 40) and reports the bare file name as its
    // url.
    EXPECT_EQ(recorder_->picked[0].originalImage->size(), (Size{50, 40}));
    EXPECT_EQ(recorder_->picked[0].originalImage->url(), "IMG_0002.png");
    ASSERT_TRUE(recorder_->picked[0].editedImage.has_value());
    // The recorder dismissed the picker, so no picker is left in the key window.
    EXPECT_EQ(ImagePickerController::presentedInKeyWindow(), nullptr);
}

TEST_F(ImagePickerTest, AnEmptyAlbumSaysSoAndCancelStillWorks) {
    auto picker = present();
    ASSERT_NE(picker->photoGrid(), nullptr);
    // The grid exists even with no photos; it just has no thumbnails.
    EXPECT_TRUE(picker->photoGrid()->thumbnails().empty());
    const std::string text = screenText();
    EXPECT_NE(text.find("没有照片"), std::string::npos) << text;
    EXPECT_EQ(text.find("pick"), std::string::npos) << text;
    testsupport::ScreenDriver driver(window_);
    ASSERT_TRUE(driver.tapText("取消")) << driver.lastError();
    EXPECT_EQ(recorder_->cancels, 1);
    EXPECT_TRUE(recorder_->picked.empty());
}

TEST_F(ImagePickerTest, PickingAFileThatIsNoImageSaysWhyAndPicksNothing) {
    auto picker = present();
    std::ofstream(environment_.home() / "notes.png") << "not a png";
    // A compressed PNG whose header claims 20000 x 20000 pixels, so the file stays small while
    // exceeding 67108864 pixels (8192 x 8192).
    std::ofstream(environment_.home() / "huge.png") << testsupport::makeCompressedPng(20000, 20000);
    const struct {
        std::filesystem::path file;
        std::string reason;
    } cases[] = {
        {environment_.home() / "absent.png", "cannot read " + (environment_.home() / "absent.png").string()},
        {environment_.home() / "notes.png",
         (environment_.home() / "notes.png").string() + " is not a PNG or JPEG image, or a damaged one"},
        {environment_.home() / "huge.png",
         (environment_.home() / "huge.png").string() +
             " is a PNG image of 20000 x 20000 pixels, more than the 67108864 pixels an image may have"},
    };
    for (const auto& c : cases) {
        // pickFile returns the refusal reason as text; each case names the file's full path in its
        // reason.
        EXPECT_EQ(picker->pickFile(c.file), c.reason);
    }
    EXPECT_TRUE(recorder_->picked.empty());
    // A refused file leaves the picker presented and reports nothing to the delegate.
    EXPECT_EQ(ImagePickerController::presentedInKeyWindow(), picker);
}

}  // namespace
}  // namespace platform
