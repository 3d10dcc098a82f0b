// Rigid-body contact callbacks. A component on a rigid body's object that also derives from
// ContactReceiver is told when the body's sphere starts and stops touching another collider.
//
//   class CatsParts : public engine::Component, public engine::ContactReceiver {
//       void OnContactBegin(const engine::RigidBodyContact& c) override { ... c.other->gameObject()->tag ...
//       } void OnContactEnd(const engine::RigidBodyContact& c) override { ... }
//   };
//
// Calls come from the rigid-body step on the main thread; an exception in one is logged
// and the step goes on.
#pragma once

#include "platform/math.h"

namespace engine {

class Collider;
class RigidBody;

struct RigidBodyContact {
    RigidBody* body = nullptr;  // the body whose sphere touches
    Collider* other = nullptr;  // the other collider (null in an end call if it was destroyed)
    int otherIndex = -1;        // its registry index
    bool isTrigger = false;     // the other collider is a trigger (no push)
    Vector3 normal;             // world direction from the other collider towards the body
    float separation = 0;       // surface gap in world units (negative when overlapping)
};

class ContactReceiver {
  public:
    virtual ~ContactReceiver() = default;
    virtual void OnContactBegin(const RigidBodyContact& contact) = 0;
    virtual void OnContactEnd(const RigidBodyContact& contact) = 0;
};

}  // namespace engine
