// A rigid body with a sphere collider (a SphereCollider on the same object) that moves
// against the static colliders: gravity, velocity, depenetration with friction, and
// contact-begin / contact-end calls naming the other collider (ContactReceiver components
// on the same object, and listeners added in code).
//
// The body writes its object's world position, so it may sit under a moving parent: code
// or the parent moves it between steps, the step pushes it out of walls and reports the
// contacts. A kinematic body is never moved; its contacts are still reported.
// Stepped by the engine at kRigidBodyStep, before the fluid.
#pragma once

#include <functional>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/physics/contact_receiver.h"
#include "platform/type_registry.h"

namespace engine {

class Collider;
class ColliderRegistry;
class SphereCollider;

class RigidBody : public Component {
  public:
    bool useGravity = true;
    bool isKinematic = false;  // moved by code only; contacts still reported
    float mass = 1;
    float drag = 0;               // linear velocity damping per second
    float bounciness = 0;         // 0 … 1: share of the normal speed kept in a bounce
    float contactOffset = 0.01f;  // world gap below which the body counts as touching
    Vector3 velocity;             // world units per second

    [[nodiscard]] SphereCollider* sphere() const { return _sphere; }
    // Listeners called with every contact begin / end, after the ContactReceiver components.
    using ContactListener = std::function<void(const RigidBodyContact&)>;
    void AddContactBeginListener(Component* owner, ContactListener fn);
    void AddContactEndListener(Component* owner, ContactListener fn);
    // Whether the sphere touched the collider with this registry index after the last step.
    [[nodiscard]] bool IsTouching(int colliderIndex) const;
    [[nodiscard]] int touchingCount() const { return static_cast<int>(_touching.size()); }

    static void Describe(TypeBuilder<RigidBody>& t);

    // One step of every live body of a registry (the engine's fixed-step system).
    static void StepAll(ColliderRegistry& registry, float dt);

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Listener {
        Ref<Component> owner;
        ContactListener fn;
    };
    void Step(float dt);
    void Notify(const RigidBodyContact& c, bool begin);
    void EndAllContacts();

    struct Touch {
        int index;
        Ref<Collider> collider;  // the slot may be reused once the collider is gone
        bool trigger;
    };

    SphereCollider* _sphere = nullptr;
    ColliderRegistry* _registry = nullptr;       // the one it joined while enabled
    std::vector<Touch> _touching;                // after the last step, in registry order
    std::vector<RigidBodyContact> _nowContacts;  // scratch, kept to avoid allocating per step
    std::vector<Listener> _beginListeners;
    std::vector<Listener> _endListeners;
};

}  // namespace engine
