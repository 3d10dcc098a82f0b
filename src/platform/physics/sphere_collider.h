// A sphere collider: `radius` in local units, scaled by the largest axis of the object's
// lossy scale.
#pragma once

#include "platform/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    [[nodiscard]] Shape WorldShape() const override;
    static void Describe(TypeBuilder<SphereCollider>& t);
};

}  // namespace engine
