#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <utility>

#include "platform/ui/Geometry.h"

namespace testsupport {

using platform::Rect;

struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

inline constexpr Rgba kWhite{255, 255, 255, 255};

inline std::ostream& operator<<(std::ostream& out, const Rgba& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// A PNG read back with cairo, pixels un-premultiplied to 0..255.
class PngPixels {
public:
    explicit PngPixels(const std::filesystem::path& path)
        : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~PngPixels() { cairo_surface_destroy(surface_); }
    PngPixels(const PngPixels&) = delete;
    PngPixels& operator=(const PngPixels&) = delete;

    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_); }
    int height() const { return cairo_image_surface_get_height(surface_); }

    Rgba at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        const auto pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
        Rgba out;
        out.a = static_cast<int>(pixel >> 24);
        auto channel = [&](int shift) {
            const int premultiplied = static_cast<int>((pixel >> shift) & 0xFF);
            return out.a == 0 ? 0 : (premultiplied * 255 + out.a / 2) / out.a;
        };
        out.r = channel(16);
        out.g = channel(8);
        out.b = channel(0);
        return out;
    }
    // At a point, for a picture of scale 2: the pixel whose top-left corner is at the point.
    Rgba atPoint(double x, double y) const { return at(static_cast<int>(x * 2), static_cast<int>(y * 2)); }

    // Pixels in the point rectangle whose colour is far from the given one.
    int countUnlike(Rect rect, Rgba colour, int tolerance = 60) const {
        int count = 0;
        for (int y = static_cast<int>(rect.minY() * 2); y < static_cast<int>(rect.maxY() * 2); ++y) {
            for (int x = static_cast<int>(rect.minX() * 2); x < static_cast<int>(rect.maxX() * 2); ++x) {
                const Rgba p = at(x, y);
                if (std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) >
                    tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }

    // The first and last pixel columns in the point rectangle holding a pixel near the colour;
    // {-1, -1} when none does.
    std::pair<int, int> columnsWith(Rect rect, Rgba colour, int tolerance = 60) const {
        return extentWith(rect, colour, tolerance, true);
    }

    // The first and last pixel rows in the point rectangle holding a pixel near the colour; {-1, -1}
    // when none does.
    std::pair<int, int> rowsWith(Rect rect, Rgba colour, int tolerance = 60) const {
        return extentWith(rect, colour, tolerance, false);
    }

    // Pixels outside the point rectangle that differ from the other picture's (of the same size) by
    // more than the tolerance in any channel.
    int countChangedOutside(const PngPixels& other, Rect kept, int tolerance = 2) const {
        int count = 0;
        const int keptLeft = static_cast<int>(kept.minX() * 2);
        const int keptTop = static_cast<int>(kept.minY() * 2);
        const int keptRight = static_cast<int>(kept.maxX() * 2);
        const int keptBottom = static_cast<int>(kept.maxY() * 2);
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                if (x >= keptLeft && x < keptRight && y >= keptTop && y < keptBottom) {
                    continue;
                }
                const Rgba a = at(x, y);
                const Rgba b = other.at(x, y);
                if (std::abs(a.r - b.r) > tolerance || std::abs(a.g - b.g) > tolerance ||
                    std::abs(a.b - b.b) > tolerance || std::abs(a.a - b.a) > tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }

private:
    // The first and last columns (or rows) of the point rectangle with a pixel near the colour.
    std::pair<int, int> extentWith(Rect rect, Rgba colour, int tolerance, bool columns) const {
        const int left = static_cast<int>(rect.minX() * 2);
        const int right = static_cast<int>(rect.maxX() * 2);
        const int top = static_cast<int>(rect.minY() * 2);
        const int bottom = static_cast<int>(rect.maxY() * 2);
        std::pair<int, int> found{-1, -1};
        for (int line = columns ? left : top; line < (columns ? right : bottom); ++line) {
            for (int along = columns ? top : left; along < (columns ? bottom : right); ++along) {
                const Rgba p = columns ? at(line, along) : at(along, line);
                if (std::abs(p.r - colour.r) + std::abs(p.g - colour.g) + std::abs(p.b - colour.b) <=
                    tolerance) {
                    found.first = found.first < 0 ? line : found.first;
                    found.second = line;
                    break;
                }
            }
        }
        return found;
    }

    cairo_surface_t* surface_;
};

inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 6) {
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not near " << expected;
}

}  // namespace testsupport
