// On the cat's head part: counts the walls ("InWall", "OutWall") the head touches now and
// switches the head's pull back to its rest position off while the count is above zero.
// The head's rigid body calls the two contact handlers.
#pragma once

#include "platform/component.h"
#include "platform/physics/contact_receiver.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatFluidController;

class CatsParts : public engine::Component, public engine::ContactReceiver {
public:
    static void Describe(engine::TypeBuilder<CatsParts>& t);

    void Reset() { _collisionNum = 0; }
    void OnContactBegin(const engine::RigidBodyContact& contact) override;
    void OnContactEnd(const engine::RigidBodyContact& contact) override;

    int collisionNum() const { return _collisionNum; }
    void SetFluidScript(CatFluidController* fluid) { _fluidScript = fluid; }

private:
    CatFluidController* _fluidScript = nullptr;
    int _collisionNum = 0;
};

}  // namespace pourpaw
