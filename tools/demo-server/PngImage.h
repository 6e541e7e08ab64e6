#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace marlevo::demo {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
};

// An RGB picture in memory and its PNG encoding (8-bit truecolour, zlib-compressed).
class PngImage {
public:
    PngImage(int width, int height, Rgb fill);

    int width() const { return width_; }
    int height() const { return height_; }
    void set(int x, int y, Rgb colour);
    void fillRect(int x, int y, int width, int height, Rgb colour);
    void fillCircle(int centreX, int centreY, int radius, Rgb colour);

    std::string encode() const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

}  // namespace marlevo::demo
