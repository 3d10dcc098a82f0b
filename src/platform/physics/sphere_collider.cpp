/*
 * Supplies a sphere's world shape from its object's pose and scale.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(SphereCollider)

void SphereCollider::Describe(TypeBuilder<SphereCollider>& t) {
    DescribeBase(t);
    t.Field("radius", &SphereCollider::radius);
}

Shape SphereCollider::WorldShape() const {
    Vector3 s;
    Shape shape;
    shape.kind = ShapeKind::Sphere;
    shape.pose = WorldPose(&s);
    // WorldPose must run first, as it fills s. A radius of -0.5 with s = (1, 2, 3) gives 1.5.
    shape.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
    return shape;
}

}  // namespace engine
