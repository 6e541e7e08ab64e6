/*
 * Checks Rect's derived edges, half-open containment and intersection, inset order and text form;
 * inset({1, 2, 3, 4}) takes top, left, bottom, right, turning (10, 20, 100, 50) into (12, 21, 94,
 * 46).
 */
#include "platform/ui/Geometry.h"

#include <gtest/gtest.h>

using platform::Point;
using platform::Rect;

TEST(Rect, EdgesAndContainment) {
    const Rect r(10, 20, 100, 50);
    EXPECT_EQ(r.maxX(), 110);
    EXPECT_EQ(r.maxY(), 70);
    EXPECT_EQ(r.midX(), 60);
    EXPECT_TRUE(r.contains(Point{10, 20}));
    EXPECT_FALSE(r.contains(Point{110, 20}));  // the right edge is outside
    EXPECT_FALSE(r.contains(Point{10, 70}));
    EXPECT_TRUE(r.intersects(Rect(109, 69, 5, 5)));
    EXPECT_FALSE(r.intersects(Rect(110, 20, 5, 5)));
    // A zero-width rect intersects nothing, even a rect that contains its origin.
    EXPECT_FALSE(Rect(0, 0, 0, 10).intersects(Rect(0, 0, 10, 10)));
    EXPECT_EQ(r.inset({1, 2, 3, 4}), Rect(12, 21, 94, 46));
    EXPECT_EQ(Rect(0, 0, 320, 49.5).description(), "{{0, 0}, {320, 49.5}}");
}
