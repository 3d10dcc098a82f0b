/*
 * Builds the world-space box from the component's size and its object's pose and scale.
 */
#include "platform/physics/box_collider.h"

#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(BoxCollider)

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
    DescribeBase(t);
    t.Field("size", &BoxCollider::size);
}

Shape BoxCollider::WorldShape() const {
    Vector3 s;
    Shape shape;
    shape.kind = ShapeKind::Box;
    shape.pose = WorldPose(&s);
    // Negative sizes count as positive; size 2 at scale 3 gives half extent 3.
    shape.halfExtents =
        Vector3::Scale(Vector3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, s) * 0.5f;
    return shape;
}

}  // namespace engine
