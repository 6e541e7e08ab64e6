#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/ui/Geometry.h"

namespace testsupport {

// Frames come back through a view's centre and bounds, so thirds of the screen are off by a
// rounding step; compare them within a tolerance, and print them readably when they differ.
inline ::testing::AssertionResult RectNear(const platform::Rect& actual, const platform::Rect& expected,
                                           double tolerance = 1e-9) {
    const bool near = std::abs(actual.origin.x - expected.origin.x) <= tolerance &&
                      std::abs(actual.origin.y - expected.origin.y) <= tolerance &&
                      std::abs(actual.size.width - expected.size.width) <= tolerance &&
                      std::abs(actual.size.height - expected.size.height) <= tolerance;
    if (near) {
        return ::testing::AssertionSuccess();
    }
    auto text = [](const platform::Rect& r) {
        std::ostringstream out;
        out << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height
            << ")";
        return out.str();
    };
    return ::testing::AssertionFailure() << "frame " << text(actual) << ", expected " << text(expected);
}

}  // namespace testsupport
