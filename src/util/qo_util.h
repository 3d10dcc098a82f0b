// Static helpers: 2D line-segment geometry, and the screen-shape queries.
#pragma once

#include "platform/math.h"

namespace pourpaw {

using engine::Vector2;
using engine::Vector3;

class QoUtil {
public:
    // The point of segment p1–p2 at x = px (or y = py), limited to the segment; z is 0.
    static Vector3 GetLineSegmentPointX(Vector2 p1, Vector2 p2, float px);
    static Vector3 GetLineSegmentPointY(Vector2 p1, Vector2 p2, float py);
    // Whether segments p1–p2 and p3–p4 cross (ends included); intersection gets the point, or (0, 0).
    static bool LineSegmentsIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& intersection);
    // The foot of the perpendicular from p onto the infinite line through a and b.
    static Vector3 GetLineSegmentPerpendicularLinePoint(Vector3 a, Vector3 b, Vector3 p);

    // The screen's shape: height ÷ width of the engine's current screen, in 32-bit floats.
    static float ScreenAspect();
    // Tablets get no layout of their own: always false.
    static bool IsIPad();
    // True when the screen is taller than the 750 × 1334 reference.
    static bool IsTallResolution();
};

}  // namespace pourpaw
