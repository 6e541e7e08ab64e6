#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace platform {

// JPEG pictures through libjpeg: the pixel size from the header, and the pixels as 8-bit RGB.
// Damaged or truncated data gives nothing, never a crash.
class JpegDecoder {
public:
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom
    };

    static std::optional<std::vector<std::uint8_t>> readFile(const std::filesystem::path& path);
    // The width and height in pixels.
    static std::optional<std::pair<int, int>> size(const std::vector<std::uint8_t>& bytes);
    static std::optional<Pixels> decode(const std::vector<std::uint8_t>& bytes);
};

}  // namespace platform
