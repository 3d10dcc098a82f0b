// A touchable block on a floor (grow, shrink, food item, goal, floor end, fall, fall trigger).
// It turns the per-step contact marks of the fluid solver into enter / stay / exit of one
// contact episode, with an optional idle period after each episode.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/routine.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class Obstacle : public engine::Component {
  public:
    // The kind of a block; the scene content pairs each kind with the tag of the same name.
    enum class ObstacleType : int {
        AddCube = 0,
        ReduceCube = 1,
        Item01 = 2,
        Goal = 3,
        FloorGoal = 4,
        Fall = 5,
        FallTrigger = 6,
    };

    ObstacleType type = ObstacleType::AddCube;
    float idleTime = 0;  // seconds of scaled game time after an episode; 0 or less: none
    int number = 0;      // item number (Item01) or fall position number (Fall), 1-based

    void Reset();         // shows the block again (a collected item reappears)
    void SetCollision();  // a contact with this block in the current solver step
    // Closes the solver step: enter on the first contact step of an episode, stay on later
    // ones, exit on the first step without contact. Absent callbacks are skipped.
    void EndFlame(const std::function<void()>& collisionEnter, const std::function<void()>& collisionStay,
                  const std::function<void()>& collisionExit);

    bool isFlameCollision() const { return _isFlameCollision; }
    bool isCollisionning() const { return _isCollisionning; }
    bool isCollisionIdle() const { return _isCollisionIdle; }

    static void Describe(engine::TypeBuilder<Obstacle>& t);

  protected:
    void OnEnable() override;

  private:
    engine::Routine SetCollisionIdle(float seconds);

    bool _isFlameCollision = false;
    bool _isCollisionning = false;
    bool _isCollisionIdle = false;
    double _idleEndTime = 0;  // when the running idle period ends (scaled game time)
};

}  // namespace pourpaw
