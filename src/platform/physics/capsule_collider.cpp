/*
 * Turns radius, height and direction into a world-space capsule whose own axis is y.
 */
#include "platform/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(CapsuleCollider)

void CapsuleCollider::Describe(TypeBuilder<CapsuleCollider>& t) {
    DescribeBase(t);
    t.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

Shape CapsuleCollider::WorldShape() const {
    Vector3 s;
    Shape shape;
    shape.kind = ShapeKind::Capsule;
    shape.pose = WorldPose(&s);
    int axis = std::clamp(direction, 0, 2);
    float along = s[axis];
    // The larger cross scale wins: scale (2, 1, 3) along y gives 3.
    float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    shape.radius = std::fabs(radius) * across;
    // Half the straight part, without the caps: radius 0.5 and height 2 at scale 1 leave 0.5. A
    // height below two radii gives 0, a sphere.
    shape.halfHeight = std::max(0.0f, std::fabs(height) * along * 0.5f - shape.radius);
    // The shape's own axis is y: turn x or z onto it.
    if (axis == 0) shape.pose.rotation = shape.pose.rotation * Quaternion::Euler(0, 0, 90);
    if (axis == 2) shape.pose.rotation = shape.pose.rotation * Quaternion::Euler(90, 0, 0);
    return shape;
}

}  // namespace engine
