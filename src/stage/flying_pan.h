// The frying pan at the bottom of the scene: the roll (circling for 3 s as if tossing the
// cat) and the serve (down, sideways to the dish, tip, then back to rest).
#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class GameController;

class FlyingPan : public engine::Component {
  public:
    void StartRollAction();  // move to the roll start, circle, and stop after 3 s
    void MoveToRollInit();
    void StopRollAction();
    void MoveEndRoll();  // back to rest, then tells the hub the roll has ended
    void UpdateRollAction();
    void StartMoveDish();   // the serve sequence (fixed step, unscaled clock)
    void ReverseInitPos();  // the return to rest after the serve

    bool isRollAction() const { return _isRollAction; }
    engine::Vector3 initPos() const { return _initPos; }

    static void Describe(engine::TypeBuilder<FlyingPan>& t);

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Routine StopRollActionDelay();

    GameController* _gcScript = nullptr;
    engine::Transform* _trans = nullptr;
    engine::Vector3 _initPos;
    bool _isRollAction = false;
    float _rollX = 0;
    float _rollZ = 0;
    float _rollRadius = 1;
    float _rollSpeed = 7;  // radians per second
};

}  // namespace pourpaw
