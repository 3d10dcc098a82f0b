// A small level gauge: a ball in a round dish rolls the way the floors slope, as far as they
// tilt, so the player sees the current tilt (and which way the cat will run) at a glance.
// It sits in the game screen's group that is shown while the floors can be tilted.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class FloorController;

class TiltGauge : public engine::Component {
public:
    FloorController* _floorScript = nullptr;
    engine::GameObject* _ball = nullptr;  // its RectTransform is moved
    float range = 38;                     // canvas units from the centre at full tilt
    float fullTilt = 20;                  // degrees of slope that put the ball at the rim

    static void Describe(engine::TypeBuilder<TiltGauge>& t);
    // Where the ball sits for a floor rotation: downhill in the floor's plane, x right and y
    // away from the camera, scaled so that `fullTilt` degrees reach `range` (clamped there).
    engine::Vector2 BallOffset(engine::Quaternion floorRotation) const;

protected:
    void OnUpdate() override;
};

}  // namespace pourpaw
