// Collision geometry shared by the fluid solver and the rigid bodies: an oriented box, a
// sphere or a capsule placed in some frame, with an exact signed distance (negative
// inside). Plain data, no engine objects, so the hot loops can keep flat arrays of these.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/math.h"

namespace engine {

enum class ShapeKind : int { Box = 0, Sphere = 1, Capsule = 2 };

struct ShapePose {
    Vector3 position;     // the shape's centre in the frame the shape lives in
    Quaternion rotation;  // unit rotation of the shape's own axes
};

struct Shape {
    ShapeKind kind = ShapeKind::Sphere;
    ShapePose pose;
    Vector3 halfExtents;   // box: half sizes along its own axes
    float radius = 0.5f;   // sphere and capsule
    float halfHeight = 0;  // capsule: half distance between its two sphere centres, along its own y

    // Signed distance from p to the surface (negative inside); the outward unit normal at
    // the nearest surface point goes to *normal (never zero: a point at the very centre
    // gets a valid face direction).
    [[nodiscard]] float SignedDistance(Vector3 p, Vector3* normal) const;
    // The same for a point given in the shape's own frame (already un-rotated, centre at 0).
    [[nodiscard]] float SignedDistanceLocal(Vector3 local, Vector3* localNormal) const;
    // The same distance without the normal, bit for bit (no divisions: for hot tests that
    // only compare it).
    [[nodiscard]] float DistanceLocal(Vector3 local) const;  // inline, below
    // Loose axis-aligned bounds in the shape's frame.
    void Bounds(Vector3* lo, Vector3* hi) const;
    // p expressed in the shape's own frame and back.
    [[nodiscard]] Vector3 ToLocal(Vector3 p) const { return Quaternion::Inverse(pose.rotation) * (p - pose.position); }
    [[nodiscard]] Vector3 FromLocal(Vector3 local) const { return pose.position + pose.rotation * local; }
};

// The signed distance at q (shape frame), with the outward normal into *n when kNormal: one
// body for both, so the distance alone is the same float as the one with the normal.
template <bool kNormal>
inline float ShapeDistance(const Shape& s, Vector3 q, Vector3* n) {
    switch (s.kind) {
        case ShapeKind::Box: {
            Vector3 a{std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)};
            Vector3 d = a - s.halfExtents;
            if (d.x > 0 || d.y > 0 || d.z > 0) {
                Vector3 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f), std::max(d.z, 0.0f)};
                float len = outside.magnitude();
                if constexpr (kNormal) {
                    Vector3 dir = outside / len;
                    *n = {std::copysign(dir.x, q.x), std::copysign(dir.y, q.y), std::copysign(dir.z, q.z)};
                }
                return len;
            }
            // Inside: the nearest face decides (ties go to x, then y, then z).
            int axis = 0;
            float best = d.x;
            if (d.y > best) best = d.y, axis = 1;
            if (d.z > best) best = d.z, axis = 2;
            if constexpr (kNormal) {
                *n = Vector3::zero();
                (*n)[axis] = q[axis] < 0 ? -1.0f : 1.0f;
            }
            return best;
        }
        case ShapeKind::Sphere: {
            float len = q.magnitude();
            if constexpr (kNormal) *n = len > 1e-12f ? q / len : Vector3::up();
            return len - s.radius;
        }
        case ShapeKind::Capsule: {
            Vector3 axisPoint{0, std::clamp(q.y, -s.halfHeight, s.halfHeight), 0};
            Vector3 r = q - axisPoint;
            float len = r.magnitude();
            if constexpr (kNormal) *n = len > 1e-12f ? r / len : Vector3::right();
            return len - s.radius;
        }
    }
    if constexpr (kNormal) *n = Vector3::up();
    return 0;
}

inline float Shape::DistanceLocal(Vector3 local) const { return ShapeDistance<false>(*this, local, nullptr); }

}  // namespace engine
