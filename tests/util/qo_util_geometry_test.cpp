/*
 * Checks the 2D and 3D segment helpers with small hand-computed figures, including degenerate
 * segments where a division by zero would occur. Points on a segment are clamped to its ends,
 * whereas the perpendicular foot is not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "util/qo_util.h"

namespace pourpaw {
namespace {

TEST(QoUtilGeometryTest, PointOnSegmentIsLimitedToTheSegment) {
    // Halfway along x (5 of 10) gives half of y, 10 of 20; z comes back as 0.
    EXPECT_TRUE(QoUtil::GetLineSegmentPointX({0, 0}, {10, 20}, 5) == Vector3(5, 10, 0));
    EXPECT_TRUE(QoUtil::GetLineSegmentPointX({0, 0}, {10, 20}, -3) == Vector3(0, 0, 0));
    EXPECT_TRUE(QoUtil::GetLineSegmentPointX({0, 0}, {10, 20}, 12) == Vector3(10, 20, 0));
    EXPECT_TRUE(QoUtil::GetLineSegmentPointY({0, 0}, {10, 20}, 10) == Vector3(5, 10, 0));
    // A vertical segment: above gives p2, below p1, exactly at it 0/0.
    EXPECT_TRUE(QoUtil::GetLineSegmentPointX({2, 0}, {2, 4}, 3) == Vector3(2, 4, 0));
    EXPECT_TRUE(QoUtil::GetLineSegmentPointX({2, 0}, {2, 4}, 1) == Vector3(2, 0, 0));
    // NaN compares unequal to everything, itself included, so == could not check this result.
    EXPECT_TRUE(std::isnan(QoUtil::GetLineSegmentPointX({2, 0}, {2, 4}, 2).y));
}

TEST(QoUtilGeometryTest, SegmentIntersection) {
    struct Case {
        Vector2 p1, p2, p3, p4;
        bool hit;
        Vector2 at;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
        {{0, 0}, {2, 0}, {2, 0}, {2, 5}, true, {2, 0}},     // meet at an end point
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, {0, 0}},    // parallel
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {0, 0}},    // collinear overlap
        {{0, 0}, {1, 1}, {0, 4}, {4, 0}, false, {0, 0}},    // crossing beyond the first segment
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a miss must actively write {0, 0} to pass.
        Vector2 out{9, 9};
        EXPECT_EQ(QoUtil::LineSegmentsIntersection(c.p1, c.p2, c.p3, c.p4, out), c.hit);
        EXPECT_TRUE(out == c.at) << out;
    }
}

TEST(QoUtilGeometryTest, PerpendicularFootIsOnTheInfiniteLine) {
    // The foot x = 5 lies past the end at x = 1 and is kept.
    EXPECT_TRUE(QoUtil::GetLineSegmentPerpendicularLinePoint({0, 0, 0}, {1, 0, 0}, {5, 3, 0}) == Vector3(5, 0, 0));
    // Coincident points define no direction; the shared point is returned.
    EXPECT_TRUE(QoUtil::GetLineSegmentPerpendicularLinePoint({1, 2, 3}, {1, 2, 3}, {5, 3, 0}) == Vector3(1, 2, 3));
}

}  // namespace
}  // namespace pourpaw
