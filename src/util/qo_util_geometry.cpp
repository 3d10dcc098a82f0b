/*
 * Solves each query in parametric form: a fraction along the line is worked out first and then
 * turned into a point, with no state kept between calls.
 */
#include "util/qo_util.h"

namespace pourpaw {

using engine::Mathf::Clamp01;

Vector3 QoUtil::GetLineSegmentPointX(Vector2 p1, Vector2 p2, float px) {
    float t = Clamp01((px - p1.x) / (p2.x - p1.x));
    return {p1.x + (p2.x - p1.x) * t, p1.y + (p2.y - p1.y) * t, 0};
}

Vector3 QoUtil::GetLineSegmentPointY(Vector2 p1, Vector2 p2, float py) {
    float t = Clamp01((py - p1.y) / (p2.y - p1.y));
    return {p1.x + (p2.x - p1.x) * t, p1.y + (p2.y - p1.y) * t, 0};
}

bool QoUtil::LineSegmentsIntersection(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& intersection) {
    intersection = {0, 0};
    Vector2 r = p2 - p1, s = p4 - p3;
    float d = r.x * s.y - r.y * s.x;
    // d is the cross product of the two directions and is 0 when they are parallel, so segments
    // that overlap on one line also count as not crossing.
    if (d == 0) return false;
    float u = (r.y * (p3.x - p1.x) - r.x * (p3.y - p1.y)) / d;
    if (u > 1 || u < 0) return false;
    float t = ((p3.x - p1.x) * s.y - (p3.y - p1.y) * s.x) / d;
    if (t < 0 || t > 1) return false;
    intersection = {p1.x + r.x * t, p1.y + r.y * t};
    return true;
}

Vector3 QoUtil::GetLineSegmentPerpendicularLinePoint(Vector3 a, Vector3 b, Vector3 p) {
    Vector3 dir = b - a;
    float sq = Vector3::Dot(dir, dir);
    // When a and b nearly coincide there is no direction to project on, and the result is a
    // itself.
    Vector3 projection = sq < engine::Mathf::Epsilon ? Vector3::zero() : dir * (Vector3::Dot(p - a, dir) / sq);
    return a + projection;
}

}  // namespace pourpaw
