// On the cat's head part: counts the walls ("InWall", "OutWall") the head touches now and
// switches the head's pull back to its rest position off while the count is above zero.
#pragma once

#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatFluidController;

class CatsParts : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CatsParts>& t);

    void Reset() { _collisionNum = 0; }
    // Contact callbacks of the head's rigid body, naming the other collider's scene object.
    void OnHeadContactBegin(const engine::GameObject* other);
    void OnHeadContactEnd(const engine::GameObject* other);

    int collisionNum() const { return _collisionNum; }

protected:
    void OnCreate() override;

private:
    CatFluidController* _fluidScript = nullptr;
    int _collisionNum = 0;
};

}  // namespace pourpaw
