/*
 * Builds a complete greyscale PNG in memory for tests: a signature, an IHDR chunk, one IDAT chunk
 * and an empty IEND chunk, returned as a byte string. Every chunk goes through one lambda that
 * writes the big-endian length, the type and data, then a CRC-32 over type and data. The pixel
 * rows go into a zlib stream of uncompressed stored blocks closed by an Adler-32 checksum, so no
 * compression library is needed.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace uitest {

// A real grey PNG of that size (8-bit greyscale, rows in stored deflate blocks), as bytes in a
// string for files and for the fixture server.
inline std::string makePng(std::uint32_t width, std::uint32_t height) {
    using Bytes = std::vector<std::uint8_t>;
    auto bigEndian = [](Bytes& out, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    auto crc32 = [](const Bytes& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::uint8_t byte : bytes) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The CRC covers the type and the data but not the length, which is why they are first joined
    // in a separate buffer.
    auto chunk = [&](const std::string& type, const Bytes& data) {
        bigEndian(png, static_cast<std::uint32_t>(data.size()));
        Bytes typed(type.begin(), type.end());
        typed.insert(typed.end(), data.begin(), data.end());
        png.insert(png.end(), typed.begin(), typed.end());
        bigEndian(png, crc32(typed));
    };
    Bytes header;
    bigEndian(header, width);
    bigEndian(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    chunk("IHDR", header);

    Bytes rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each row starts with filter type 0, followed by its width in pixel bytes.
        rows.push_back(0);
        rows.insert(rows.end(), width, 0x80);
    }
    Bytes zlib = {0x78, 0x01};
    std::size_t at = 0;
    // A stored block holds at most 65535 bytes, so 300x300 gives 90300 row bytes, split into
    // blocks of 65535 and 24765 with only the last one flagged final. The do-while still writes
    // one empty final block when height 0 leaves no rows.
    do {
        const std::size_t length = std::min<std::size_t>(rows.size() - at, 65535);
        zlib.push_back(at + length == rows.size() ? 1 : 0);
        zlib.push_back(static_cast<std::uint8_t>(length));
        zlib.push_back(static_cast<std::uint8_t>(length >> 8));
        zlib.push_back(static_cast<std::uint8_t>(~length));
        zlib.push_back(static_cast<std::uint8_t>(~length >> 8));
        zlib.insert(zlib.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                    rows.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < rows.size());
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (std::uint8_t byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    bigEndian(zlib, (b << 16) | a);
    chunk("IDAT", zlib);
    chunk("IEND", {});
    return std::string(png.begin(), png.end());
}

}  // namespace uitest
