// The base of every collider component. A collider is solid (fluid particles and rigid
// bodies are pushed out, with friction) or a trigger (contacts are reported, nothing is
// pushed). Switching the component off (SetEnabled(false)) or deactivating its object takes
// it out of every simulation at the next step; its registry index stays the same.
//
// Colliders follow their object's world transform every physics step: position, rotation
// and lossy scale. A collider on an object with a RigidBody belongs to that body; every
// other collider is static (it may still be moved by code or tweens, and moving floors
// carry the fluid through friction).
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/physics/shape.h"
#include "platform/type_registry.h"

namespace engine {

class Collider : public Component {
  public:
    bool isTrigger = false;    // reported, not solid
    Vector3 center;            // offset of the shape in the object's local space
    bool affectsFluid = true;  // false: fluid solvers ignore it (a rigid head riding on the body)
    float friction = -1;       // < 0: the solver's own friction; else static = dynamic = this value

    // The index of this collider in the registry (stable for the collider's life), or -1
    // before it was created.
    [[nodiscard]] int index() const { return _index; }
    // The shape in world space as of now (from the object's current transform).
    [[nodiscard]] virtual Shape WorldShape() const = 0;
    // Enabled, on an active object, created and not destroyed.
    [[nodiscard]] bool IsLive() const { return isActiveAndEnabled() && _index >= 0; }

    // The component that owns the collider: the collider itself (its gameObject() gives the
    // scene object and its tag).
    [[nodiscard]] Component* owner() { return this; }

    template <class T>
    static void DescribeBase(TypeBuilder<T>& t) {
        // Base members as members of T, which is what the builder takes.
        t.Field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
            .Field("center", static_cast<Vector3 T::*>(&Collider::center))
            .Field("affectsFluid", static_cast<bool T::*>(&Collider::affectsFluid))
            .Field("friction", static_cast<float T::*>(&Collider::friction));
    }

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    // World placement of `center` with the object's rotation; scale per axis in *scale.
    ShapePose WorldPose(Vector3* scale) const;

  private:
    int _index = -1;
    class ColliderRegistry* _registry = nullptr;  // the one it joined (several engines may be alive in tests)
};

}  // namespace engine
