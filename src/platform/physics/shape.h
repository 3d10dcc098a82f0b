// Collision geometry shared by the fluid solver and the rigid bodies: an oriented box, a
// sphere or a capsule placed in some frame, with an exact signed distance (negative
// inside). Plain data, no engine objects, so the hot loops can keep flat arrays of these.
#pragma once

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
    [[nodiscard]] float DistanceLocal(Vector3 local) const;
    // Loose axis-aligned bounds in the shape's frame.
    void Bounds(Vector3* lo, Vector3* hi) const;
    // p expressed in the shape's own frame and back.
    [[nodiscard]] Vector3 ToLocal(Vector3 p) const { return Quaternion::Inverse(pose.rotation) * (p - pose.position); }
    [[nodiscard]] Vector3 FromLocal(Vector3 local) const { return pose.position + pose.rotation * local; }
};

}  // namespace engine
