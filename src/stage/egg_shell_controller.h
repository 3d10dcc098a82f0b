// The egg the cat hatches from at the start of every stage: closed at the start position,
// its halves swing open, then the shell rises away and is hidden.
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

class EggShellController : public engine::Component {
  public:
    static inline const engine::Vector3 START_POS_DIFF{0, 4.4f, 1.23f};  // egg offset from the start position

    void SetInitPos(engine::Vector3 startFieldPos);  // closed egg shown at the start position
    void StartCrackEgg();                            // halves open, then MoveToEggUpper
    void MoveToEggUpper();                           // rises to height 17 and is hidden

    static void Describe(engine::TypeBuilder<EggShellController>& t);

  protected:
    void OnCreate() override;

  private:
    void FindParts();  // throws std::logic_error naming a part the scene did not set

    engine::GameObject* _eggShellBase = nullptr;
    engine::GameObject* _eggShellLeft = nullptr;
    engine::GameObject* _eggShellRight = nullptr;
    engine::Transform* _transEggShellBase = nullptr;
    engine::Transform* _transEggShellLeft = nullptr;
    engine::Transform* _transEggShelRight = nullptr;
};

}  // namespace pourpaw
