// A capsule collider: two hemispheres of `radius` joined by a cylinder, total length
// `height` (ends included) along the local axis `direction` (0 x, 1 y, 2 z).
// The radius scales with the largest of the two other axes' scale, the height with the
// axis's own scale.
#pragma once

#include "platform/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    [[nodiscard]] Shape WorldShape() const override;
    static void Describe(TypeBuilder<CapsuleCollider>& t);
};

}  // namespace engine
