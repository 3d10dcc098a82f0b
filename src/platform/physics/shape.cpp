#include "platform/physics/shape.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// The signed distance at q (shape frame), with the outward normal into *n when kNormal: one
// body for both, so the distance alone is the same float as the one with the normal.
template <bool kNormal>
float LocalDistance(const Shape& s, Vector3 q, Vector3* n) {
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
}  // namespace

float Shape::SignedDistanceLocal(Vector3 q, Vector3* n) const { return LocalDistance<true>(*this, q, n); }

float Shape::DistanceLocal(Vector3 q) const { return LocalDistance<false>(*this, q, nullptr); }

float Shape::SignedDistance(Vector3 p, Vector3* normal) const {
    Vector3 ln;
    float d = SignedDistanceLocal(ToLocal(p), &ln);
    *normal = pose.rotation * ln;
    return d;
}

void Shape::Bounds(Vector3* lo, Vector3* hi) const {
    Vector3 e;
    switch (kind) {
        case ShapeKind::Box: {
            // The rotated box's extent along each world axis: sum of |R_ij| * h_j.
            Vector3 ax = pose.rotation * Vector3::right(), ay = pose.rotation * Vector3::up(),
                    az = pose.rotation * Vector3::forward();
            for (int i = 0; i < 3; ++i)
                e[i] = std::fabs(ax[i]) * halfExtents.x + std::fabs(ay[i]) * halfExtents.y +
                       std::fabs(az[i]) * halfExtents.z;
            break;
        }
        case ShapeKind::Sphere:
            e = {radius, radius, radius};
            break;
        case ShapeKind::Capsule: {
            Vector3 ay = pose.rotation * Vector3::up();
            for (int i = 0; i < 3; ++i) e[i] = std::fabs(ay[i]) * halfHeight + radius;
            break;
        }
    }
    *lo = pose.position - e;
    *hi = pose.position + e;
}

}  // namespace engine
