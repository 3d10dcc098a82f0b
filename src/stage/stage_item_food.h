// A food item lying on a floor: when the cat first touches it, it spins three times while
// rising, vanishes, and is put back to its placed pose while hidden.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class GameObject;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class StageItemFood : public engine::Component {
  public:
    void StartGetAction();         // the collect animation
    void StartParticleFoodRing();  // plays the sibling "magic_ring_06" effect where the item is
    void ResetFood();              // placed pose again, _dishObject shown
    engine::GameObject* look() const { return _dishObject; }

    static void Describe(engine::TypeBuilder<StageItemFood>& t);

  protected:
    void OnCreate() override;

  private:
    engine::GameObject* _dishObject = nullptr;
    engine::Transform* _trans = nullptr;
    engine::Vector3 _initPos;
    engine::Vector3 _initAngle;
};

}  // namespace pourpaw
