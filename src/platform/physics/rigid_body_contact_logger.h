// Logs the contact begin and end calls of the rigid body on its object
// ("body contact begin: BODY – OTHER", "body contact end: BODY – OTHER"). A debugging and
// playground aid.
#pragma once

#include "platform/component.h"
#include "platform/physics/contact_receiver.h"
#include "platform/type_registry.h"

namespace engine {

class RigidBodyContactLogger : public Component, public ContactReceiver {
  public:
    void OnContactBegin(const RigidBodyContact& contact) override;
    void OnContactEnd(const RigidBodyContact& contact) override;
    static void Describe(TypeBuilder<RigidBodyContactLogger>&) {}
};

}  // namespace engine
