#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using ImageBytes = std::vector<std::uint8_t>;

// One PNG chunk: length, type, data and the CRC of type and data.
inline void appendPngChunk(ImageBytes& out, const std::string& type, const ImageBytes& data) {
    auto bigEndian = [&out](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    // Bit by bit, independent of any table the code under test uses.
    auto crc32 = [](const ImageBytes& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (std::uint8_t byte : bytes) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k) {
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
        }
        return ~crc;
    };
    bigEndian(static_cast<std::uint32_t>(data.size()));
    ImageBytes typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    bigEndian(crc32(typed));
}

// A real grey PNG of that size: 8-bit greyscale, rows stored in uncompressed deflate blocks.
inline ImageBytes makePngBytes(std::uint32_t width, std::uint32_t height) {
    auto bigEndian = [](ImageBytes& out, std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            out.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    ImageBytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ImageBytes header;
    bigEndian(header, width);
    bigEndian(header, height);
    header.insert(header.end(), {8, 0, 0, 0, 0});  // depth 8, greyscale, deflate, no filter, no interlace
    appendPngChunk(png, "IHDR", header);

    ImageBytes rows;
    for (std::uint32_t y = 0; y < height; ++y) {
        rows.push_back(0);  // filter: none
        rows.insert(rows.end(), width, 0x80);
    }
    ImageBytes zlib = {0x78, 0x01};
    std::size_t at = 0;
    do {
        const std::size_t length = std::min<std::size_t>(rows.size() - at, 65535);
        zlib.push_back(at + length == rows.size() ? 1 : 0);  // final block?, stored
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
    appendPngChunk(png, "IDAT", zlib);
    appendPngChunk(png, "IEND", {});
    return png;
}

// The same PNG as text bytes, for files and for the fixture server.
inline std::string makePng(std::uint32_t width, std::uint32_t height) {
    const ImageBytes png = makePngBytes(width, height);
    return std::string(png.begin(), png.end());
}

}  // namespace testsupport
