// Resource pictures named ".jpg": found with or without "@2x" as PNG names are, measured from their
// header, drawn with their own pixels; a damaged file is no picture.

#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "tests/support/PngPixels.h"
#include "tests/support/TestEnvironment.h"

using namespace platform;
using testsupport::PngPixels;
using testsupport::Rgba;

namespace {

// A JPEG of the size: its left half red, its right half blue.
std::vector<unsigned char> twoColourJpeg(int width, int height) {
    // Encodes with libjpeg into memory: jpeg_mem_dest allocates the buffer, and it is freed after
    // the bytes are copied.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality 95 keeps the colours within the tolerance the drawing test allows.
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One row is reused for every scanline; it starts zeroed, so green stays 0 and only red or
    // blue is set.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        // For a width of 64 the columns 0 to 31 are red and 32 to 63 are blue.
        const bool left = x < width / 2;
        row[static_cast<std::size_t>(x) * 3] = left ? 255 : 0;
        row[static_cast<std::size_t>(x) * 3 + 2] = left ? 0 : 255;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

class JpegPictureTest : public testsupport::EnvironmentTest {
protected:
    JpegPictureTest() {
        folder_ = testsupport::makeTemporaryFolder();
        environment_.env().setResources(folder_);
        // A 64 x 32 image at 2x becomes 32 x 16 points.
        write("piece@2x.jpg", twoColourJpeg(64, 32));
        write("solo.jpg", twoColourJpeg(20, 10));
        const auto good = twoColourJpeg(20, 10);
        // The first 40 bytes of a valid JPEG: a truncated file.
        write("cut.jpg", std::vector<unsigned char>(good.begin(), good.begin() + 40));
        write("text.jpg", std::vector<unsigned char>{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    }
    ~JpegPictureTest() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    void write(const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path folder_;
};

TEST_F(JpegPictureTest, JpegNamesResolveLikePngNames) {
    struct Case {
        const char* name;
        Size size;
        const char* file;
    };
    const Case cases[] = {
        {"piece.jpg", {32, 16}, "piece@2x.jpg"},
        {"piece@2x.jpg", {32, 16}, "piece@2x.jpg"},
        {"solo.jpg", {20, 10}, "solo.jpg"},
        {"solo@2x.jpg", {20, 10}, "solo.jpg"},
    };
    for (const Case& c : cases) {
        const auto picture = Picture::named(c.name);
        ASSERT_TRUE(picture) << c.name;
        EXPECT_EQ(picture->size(), c.size) << c.name;
        EXPECT_EQ(picture->path().filename(), c.file) << c.name;
        EXPECT_EQ(picture->name(), c.name) << c.name;
    }
    // A ".jpg" name finds no PNG and a plain name no JPEG; damaged files are no pictures.
    for (const char* missing : {"piece", "piece.png", "cut.jpg", "text.jpg", "../solo.jpg", ".jpg"}) {
        EXPECT_FALSE(Picture::named(missing)) << missing;
    }
}

TEST_F(JpegPictureTest, AJpegPictureIsDrawnWithItsPixels) {
    auto window = View::make<Window>(Rect(0, 0, 320, 568));
    window->setBackgroundColor(Color::white());
    // The view is 32 x 16 points, the picture's point size, at the window's top left.
    auto image = View::make<ImageView>(Rect(0, 0, 32, 16));
    ASSERT_TRUE(image->setImageNamed("piece.jpg"));
    window->addSubview(image);
    const std::filesystem::path out = folder_ / "out.png";
    ASSERT_TRUE(Renderer::renderToPng(*window, out).ok);
    const PngPixels png(out);
    ASSERT_TRUE(png.ok());
    // Each channel may differ by up to 40, allowing for JPEG's lossy colours.
    auto close = [](Rgba p, int r, int g, int b) {
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    };
    // Point (4, 8) lies in the red left half, and (28, 8) in the blue right half.
    EXPECT_TRUE(close(png.atPoint(4, 8), 255, 0, 0)) << png.atPoint(4, 8);
    EXPECT_TRUE(close(png.atPoint(28, 8), 0, 0, 255)) << png.atPoint(28, 8);
    // At x 40 the point is past the 32-point view, so the window's white shows.
    EXPECT_TRUE(close(png.atPoint(40, 8), 255, 255, 255)) << png.atPoint(40, 8);
}

}  // namespace
