/*
 * Builds a PNG in memory from an IHDR chunk with the size, one IDAT chunk holding every row
 * deflated as a single zlib stream, and an empty IEND chunk, each added by appendPngChunk; if zlib
 * cannot start, it throws std::runtime_error.
 */
#include "tests/support/LargePng.h"

#include <zlib.h>

#include <stdexcept>
#include <vector>

#include "tests/support/TestImages.h"

namespace testsupport {

std::string makeCompressedPng(std::uint32_t width, std::uint32_t height) {
    ImageBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ImageBytes header;
    // Width then height, each as four big-endian bytes: a width of 300 gives 0, 0, 1, 44.
    for (std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    header.insert(header.end(), {1, 0, 0, 0, 0});  // depth 1, greyscale, deflate, no filter, no interlace
    appendPngChunk(png, "IHDR", header);

    // Each row: filter "none", then the row's bits, all 0.
    std::vector<Bytef> row(1 + (static_cast<std::size_t>(width) + 7) / 8, 0);
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK) {
        throw std::runtime_error("zlib cannot start");
    }
    ImageBytes compressed;
    std::vector<Bytef> out(64 * 1024);
    // A full output buffer may mean deflate has more to give, so it is called again until space is
    // left over or, with Z_FINISH, the stream has ended.
    auto drain = [&](int flush) {
        int status = Z_OK;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            status = deflate(&stream, flush);
            compressed.insert(compressed.end(), out.data(), out.data() + (out.size() - stream.avail_out));
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    };
    // The same zero row of 1 + ceil(width / 8) bytes (2501 for width 20000) is fed height times; a
    // drain that ends with space left has used all its input, so next_in can point at the row
    // again.
    for (std::uint32_t y = 0; y < height; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&stream);
    appendPngChunk(png, "IDAT", compressed);
    appendPngChunk(png, "IEND", {});
    return std::string(png.begin(), png.end());
}

}  // namespace testsupport
