// An oriented box collider: `size` in the object's local units, scaled by the object's
// lossy scale, turned with its rotation.
#pragma once

#include "platform/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
  public:
    Vector3 size = Vector3::one();

    [[nodiscard]] Shape WorldShape() const override;
    static void Describe(TypeBuilder<BoxCollider>& t);
};

}  // namespace engine
