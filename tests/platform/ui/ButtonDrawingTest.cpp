/*
 * Renders a page holding a button whose background is a stretchable 8×8 picture, then reads back
 * PNG pixels to check that disabling the button draws that background faded and re-enabling
 * restores it. The fixture writes the picture into a temporary resources folder the environment
 * reads from, and deletes the folder afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Renderer.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestImages.h"

namespace platform {
namespace {

class ButtonDrawingTest : public testsupport::EnvironmentTest {
protected:
    ButtonDrawingTest() {
        resources_ = testsupport::makeTemporaryFolder();
        environment_.env().setResources(resources_);
        // The picture is written in the constructor, so it exists before any test asks
        // Picture::named for it.
        std::ofstream(resources_ / "grey.png", std::ios::binary) << testsupport::makePng(8, 8);
    }
    ~ButtonDrawingTest() override {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(resources_, ignored);
    }

    std::filesystem::path resources_;
};

// A button on a white page with a stretched grey (128) background picture and a white title, as
// the downloads rows show their finished, disabled "完成" button.
TEST_F(ButtonDrawingTest, ADisabledButtonsBackgroundPictureIsDrawnFaded) {
    auto page = View::make<View>(Rect(0, 0, 60, 30));
    page->setBackgroundColor(Color::white());
    auto button = View::make<Button>(Rect(2, 2, 56, 26));
    auto grey = Picture::named("grey.png");
    ASSERT_TRUE(grey);
    button->setBackgroundImage(grey->stretchable(EdgeInsets{3, 3, 3, 3}));
    button->setTitle("完成");
    button->setTitleColor(Color::white());
    page->addSubview(button);
    const auto file = environment_.home() / "button.png";
    struct Case {
        bool enabled;
        int grey;  // the background's pixel, away from the title
    };
    // The last case re-enables the button, checking that the faded look does not persist.
    const Case cases[] = {{true, 128}, {false, 198}, {true, 128}};
    for (const Case& c : cases) {
        button->setEnabled(c.enabled);
        ASSERT_TRUE(Renderer::renderToPng(*page, file, 1));
        testsupport::PngPixels pixels(file);
        ASSERT_TRUE(pixels.ok());
        // Both sampled points lie in the 3-point cap corners. The button spans 2 to 58 by 2 to 28,
        // so page (4,4) is button (2,2) and page (55,25) is button (53,23), both clear of the
        // centred title.
        EXPECT_TRUE(testsupport::near(pixels.at(4, 4), {c.grey, c.grey, c.grey, 255}))
            << "enabled " << c.enabled << ": " << pixels.at(4, 4);
        EXPECT_TRUE(testsupport::near(pixels.at(55, 25), {c.grey, c.grey, c.grey, 255}))
            << "enabled " << c.enabled << ": " << pixels.at(55, 25);
    }
}

}  // namespace
}  // namespace platform
