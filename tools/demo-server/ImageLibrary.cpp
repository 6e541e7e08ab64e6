/*
 * Draws the demo's PNG pictures on request and keeps each one's bytes. png() answers only names
 * given to the constructor, then draws a name once under the mutex and serves later calls from
 * drawn_. draw() hashes the name to pick a main and an accent colour from kPalette, and takes the
 * text before the first '-' to choose one of five drawing routines. Each routine paints rectangles
 * and circles on a PngImage, which is then encoded.
 */
#include "tools/demo-server/ImageLibrary.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "tools/demo-server/PngImage.h"

namespace marlevo::demo {

namespace {

constexpr std::array<Rgb, 8> kPalette = {{
    {0x31, 0x6c, 0xbc},
    {0x2e, 0x8b, 0x57},
    {0xd9, 0x6a, 0x2b},
    {0x8e, 0x44, 0xad},
    {0xc0, 0x39, 0x2b},
    {0x16, 0xa0, 0x85},
    {0x34, 0x49, 0x5e},
    {0xe6, 0x9d, 0x17},
}};
constexpr Rgb kWhite{0xff, 0xff, 0xff};
constexpr Rgb kPaper{0xf3, 0xf3, 0xf3};
constexpr Rgb kInk{0x22, 0x22, 0x22};

// Each byte is XORed into the hash and then multiplied, with unsigned 32-bit wraparound, so the
// same name always gives the same colours and pattern.
std::uint32_t fnv1a(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (char c : text) {
        hash ^= static_cast<std::uint8_t>(c);
        hash *= 16777619u;
    }
    return hash;
}

// Blends linearly in integer arithmetic. For example, from 0 to 255 with step 1 of 3 gives 255*1/3
// = 85. steps of 0 is treated as 1. With step below steps the result never fully reaches b.
Rgb mix(Rgb a, Rgb b, int step, int steps) {
    auto channel = [&](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(from + (to - from) * step / std::max(1, steps));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

PngImage logo(Rgb main, Rgb accent) {
    PngImage image(120, 120, main);
    image.fillRect(24, 24, 72, 72, kWhite);
    image.fillRect(36, 36, 48, 48, accent);
    image.fillCircle(60, 60, 12, kWhite);
    return image;
}

PngImage banner(Rgb main, Rgb accent) {
    PngImage image(640, 260, main);
    // Paints one-pixel columns so the background runs from main at x 0 to nearly accent at x 639.
    for (int x = 0; x < 640; ++x) {
        image.fillRect(x, 0, 1, 260, mix(main, accent, x, 640));
    }
    for (int band = 0; band < 4; ++band) {
        // Each row of a band is shifted right by y/3 pixels, so the four 18-pixel stripes lean; at
        // y 259 a stripe starts 86 pixels right of where it starts at the top.
        for (int y = 0; y < 260; ++y) {
            image.fillRect(360 + band * 60 + y / 3, y, 18, 1, mix(kWhite, accent, band + 1, 5));
        }
    }
    image.fillRect(40, 90, 260, 22, kWhite);
    image.fillRect(40, 130, 180, 14, mix(kWhite, main, 1, 3));
    return image;
}

PngImage screenshot(Rgb main, Rgb accent) {
    PngImage image(320, 568, kPaper);
    image.fillRect(0, 0, 320, 64, main);
    image.fillRect(0, 519, 320, 49, kWhite);
    for (int row = 0; row < 5; ++row) {
        const int top = 80 + row * 86;
        image.fillRect(10, top, 300, 76, kWhite);
        image.fillRect(20, top + 10, 56, 56, row % 2 == 0 ? accent : main);
        image.fillRect(90, top + 16, 180, 12, kInk);
        image.fillRect(90, top + 40, 120, 10, mix(kInk, kWhite, 2, 3));
    }
    return image;
}

PngImage articlePicture(Rgb main, Rgb accent) {
    PngImage image(240, 180, main);
    for (int y = 0; y < 180; ++y) {
        image.fillRect(0, y, 240, 1, mix(main, accent, y, 180));
    }
    image.fillCircle(170, 60, 30, mix(kWhite, accent, 1, 4));
    image.fillRect(0, 130, 240, 50, mix(main, kInk, 1, 2));
    return image;
}

PngImage squareCode(std::uint32_t seed) {
    constexpr int modules = 25;
    constexpr int size = 8;
    // The grid is 25 modules of 8 pixels with a 16-pixel margin on each side, giving 232 by 232.
    PngImage image(modules * size + 32, modules * size + 32, kWhite);
    // Setting the low bit keeps the state non-zero, because a xorshift state of zero would stay
    // zero and leave the grid empty.
    std::uint32_t state = seed | 1u;
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // The low bit of each new state decides whether that module is inked.
            if ((state & 1u) != 0) {
                image.fillRect(16 + x * size, 16 + y * size, size, size, kInk);
            }
        }
    }
    // The three corner marks.
    for (const auto& [cx, cy] : std::array<std::pair<int, int>, 3>{{{0, 0}, {18, 0}, {0, 18}}}) {
        // Each mark is 7 modules wide and drawn over the random modules. At offset 18 it ends on
        // module 24, flush with the far edge.
        image.fillRect(16 + cx * size, 16 + cy * size, 7 * size, 7 * size, kInk);
        image.fillRect(16 + (cx + 1) * size, 16 + (cy + 1) * size, 5 * size, 5 * size, kWhite);
        image.fillRect(16 + (cx + 2) * size, 16 + (cy + 2) * size, 3 * size, 3 * size, kInk);
    }
    return image;
}

}  // namespace

ImageLibrary::ImageLibrary(std::set<std::string> names) : names_(std::move(names)) {}

std::optional<std::string> ImageLibrary::png(const std::string& name) {
    // names_ is only set in the constructor, so the lookup happens before the lock is taken.
    if (names_.count(name) == 0) {
        return std::nullopt;
    }
    // The drawing happens while the lock is held, so concurrent calls wait rather than drawing the
    // same name twice. The optional returned holds a copy of the stored bytes.
    std::lock_guard lock(mutex_);
    auto found = drawn_.find(name);
    if (found == drawn_.end()) {
        found = drawn_.emplace(name, draw(name)).first;
    }
    return found->second;
}

std::string ImageLibrary::draw(const std::string& name) {
    const std::uint32_t hash = fnv1a(name);
    const Rgb main = kPalette[hash % kPalette.size()];
    // Dividing by 8 drops the three bits that chose main, so accent depends on the next bits of
    // the hash, offset by 3.
    const Rgb accent = kPalette[(hash / 8 + 3) % kPalette.size()];
    // With no '-', find gives npos and kind is the whole name, so "qr" and "qr-x" both draw a
    // square code.
    const std::string kind = name.substr(0, name.find('-'));
    if (kind == "logo") {
        return logo(main, accent).encode();
    }
    if (kind == "banner") {
        return banner(main, accent).encode();
    }
    if (kind == "shot") {
        return screenshot(main, accent).encode();
    }
    if (kind == "qr") {
        return squareCode(hash).encode();
    }
    // Any other kind, "article" included, gets the gradient article picture.
    return articlePicture(main, accent).encode();
}

}  // namespace marlevo::demo
