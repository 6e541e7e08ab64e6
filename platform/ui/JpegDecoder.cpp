/*
 * Reads JPEG files with a size cap and decodes them with libjpeg. libjpeg's fatal error handler is
 * replaced by a longjmp back into readJpeg, and its messages are silenced, so damaged data returns
 * false instead of ending the process. size runs readJpeg for the header only. decode also reads
 * the scanlines as 8-bit RGB and logs a warning when it fails.
 */
#include "platform/ui/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include "platform/foundation/Log.h"
#include "platform/net/ImageLoader.h"

namespace platform {

namespace {

// 32 << 20 is 33,554,432 bytes, or 32 MiB. Larger files are refused before they are opened.
constexpr std::uintmax_t kMaxJpegFileBytes = 32u << 20;

struct JpegErrorTrap {
    // manager must stay the first member: libjpeg hands back only the err pointer, which
    // jpegFailed casts back to the whole trap to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg's error_exit must not return. This one jumps to the setjmp in readJpeg, which destroys
// the decompressor and returns false.
[[noreturn]] void jpegFailed(j_common_ptr info) {
    auto* trap = reinterpret_cast<JpegErrorTrap*>(info->err);
    std::longjmp(trap->jump, 1);
}

void jpegQuiet(j_common_ptr, int) {}
void jpegNoOutput(j_common_ptr) {}

// Reads the header (and the pixels when asked) of the data into out; false on damaged data. Every
// object that outlives a failure is made before the jump point.
bool readJpeg(const std::vector<std::uint8_t>& bytes, bool withPixels, JpegDecoder::Pixels& out) {
    // Empty data is refused before libjpeg is touched.
    if (bytes.empty()) {
        return false;
    }
    // info and trap are declared before setjmp so that they are still valid after a jump lands
    // back here.
    jpeg_decompress_struct info{};
    JpegErrorTrap trap{};
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jpegFailed;
    trap.manager.emit_message = jpegQuiet;
    trap.manager.output_message = jpegNoOutput;
    // setjmp returns 0 when it is first called and nonzero when a libjpeg error jumps back to it.
    if (setjmp(trap.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        std::uint64_t{info.image_width} * info.image_height > Image::kMaxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out.width = static_cast<int>(info.image_width);
    out.height = static_cast<int>(info.image_height);
    if (withPixels) {
        info.out_color_space = JCS_RGB;
        jpeg_start_decompress(&info);
        const std::size_t stride = std::size_t{info.output_width} * 3;
        // After jpeg_start_decompress, the output size is what the buffer is sized by, so it
        // replaces the header size.
        out.width = static_cast<int>(info.output_width);
        out.height = static_cast<int>(info.output_height);
        // With 3 bytes per pixel, a 640 × 480 picture gives a stride of 1920 and a buffer of
        // 921,600 bytes.
        out.rgb.assign(stride * info.output_height, 0);
        // Each scanline is read straight into its own row of the buffer, top to bottom.
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.rgb.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return true;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> JpegDecoder::readFile(const std::filesystem::path& path) {
    std::error_code error;
    // A file that is missing or unreadable sets error, and so does an oversized one; all of these
    // return nullopt.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxJpegFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::pair<int, int>> JpegDecoder::size(const std::vector<std::uint8_t>& bytes) {
    Pixels pixels;
    if (!readJpeg(bytes, false, pixels)) {
        return std::nullopt;
    }
    return std::make_pair(pixels.width, pixels.height);
}

std::optional<JpegDecoder::Pixels> JpegDecoder::decode(const std::vector<std::uint8_t>& bytes) {
    Pixels pixels;
    if (!readJpeg(bytes, true, pixels)) {
        Log::warning("A JPEG picture could not be decoded");
        return std::nullopt;
    }
    return pixels;
}

}  // namespace platform
