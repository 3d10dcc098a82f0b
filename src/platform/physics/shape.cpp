/*
 * Computes signed distances and axis-aligned bounds for boxes, spheres and capsules. Distance
 * queries move the point into the shape's own frame and use the shared ShapeDistance template
 * there.
 */
#include "platform/physics/shape.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Shape::SignedDistanceLocal(Vector3 q, Vector3* n) const { return ShapeDistance<true>(*this, q, n); }

float Shape::SignedDistance(Vector3 p, Vector3* normal) const {
    Vector3 ln;
    // ToLocal only shifts and rotates, so the distance holds unchanged in the outer frame and just
    // the normal needs rotating back.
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
            // The segment's reach along each axis plus the radius: halfHeight 1 and radius 0.5
            // lying along x give extents (1.5, 0.5, 0.5).
            Vector3 ay = pose.rotation * Vector3::up();
            for (int i = 0; i < 3; ++i) e[i] = std::fabs(ay[i]) * halfHeight + radius;
            break;
        }
    }
    *lo = pose.position - e;
    *hi = pose.position + e;
}

}  // namespace engine
