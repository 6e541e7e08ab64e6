/*
 * Keeps an RGB pixel buffer in row-major order and encodes it as a minimal PNG: an IHDR chunk, one
 * IDAT chunk of zlib-compressed scanlines, and IEND. All drawing goes through set, which drops
 * pixels outside the canvas, so shapes may run past the edges. The constructor makes the canvas at
 * least 1×1, so the buffer is never empty.
 */
#include "tools/demo-server/PngImage.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace marlevo::demo {

namespace {

// PNG stores integers with the most significant byte first: 300 is written as 00 00 01 2C.
void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// A chunk is the data length, a 4-character type, the data, then a CRC-32 over type and data but
// not the length. That is why typed is built before the CRC. type must have at least 4 characters.
void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

PngImage::PngImage(int width, int height, Rgb fill)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void PngImage::set(int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_) {
        // Row-major index: in a 10-pixel-wide image, (3, 2) is element 23.
        pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                static_cast<std::size_t>(x)] = colour;
    }
}

void PngImage::fillRect(int x, int y, int width, int height, Rgb colour) {
    // The loops are clipped to the canvas: x = -5 with width 10 covers columns 0 to 4.
    for (int row = std::max(0, y); row < std::min(height_, y + height); ++row) {
        for (int column = std::max(0, x); column < std::min(width_, x + width); ++column) {
            set(column, row, colour);
        }
    }
}

void PngImage::fillCircle(int centreX, int centreY, int radius, Rgb colour) {
    for (int row = centreY - radius; row <= centreY + radius; ++row) {
        for (int column = centreX - radius; column <= centreX + radius; ++column) {
            const int dx = column - centreX;
            const int dy = row - centreY;
            // A point counts as inside when its squared distance is at most radius². With radius
            // 2, (2, 0) is in but (2, 1) is out, since 5 > 4. A negative radius draws nothing.
            if (dx * dx + dy * dy <= radius * radius) {
                set(column, row, colour);
            }
        }
    }
}

std::string PngImage::encode() const {
    std::string raw;
    // Each scanline is one filter byte plus 3 bytes per pixel: a 4-pixel-wide row takes 13 bytes.
    raw.reserve(static_cast<std::size_t>(height_) * (static_cast<std::size_t>(width_) * 3 + 1));
    for (int y = 0; y < height_; ++y) {
        raw.push_back(0);  // filter: none
        for (int x = 0; x < width_; ++x) {
            const Rgb& pixel = pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                       static_cast<std::size_t>(x)];
            raw.push_back(static_cast<char>(pixel.r));
            raw.push_back(static_cast<char>(pixel.g));
            raw.push_back(static_cast<char>(pixel.b));
        }
    }
    // compressBound gives the worst-case output size. compress2 then sets compressedSize to the
    // actual length, which the resize below relies on.
    uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(compressedSize, '\0');
    // Level 9 is zlib's strongest compression. Any zlib error throws runtime_error rather than
    // producing a broken image.
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("PNG compression failed");
    }
    compressed.resize(compressedSize);

    // The eight-byte PNG file signature comes before the chunks.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width_));
    appendBigEndian(header, static_cast<std::uint32_t>(height_));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5);  // depth 8, truecolour, deflate, no filter, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    // IEND carries no data but still gets a zero length and a CRC.
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace marlevo::demo
