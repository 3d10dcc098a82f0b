// A cue before the cat leaves a floor with food left: the uncollected food on the cat's floor
// glints now and then all the time, and when the cat comes near the floor's way out (its
// drain or the goal) while food is left, a short warning sounds once for that floor and the
// food left pulses quickly for a moment.
#pragma once

#include <unordered_map>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatFluidController;
class FloorController;
class GameController;

class FoodLeftCue : public engine::Component {
public:
    GameController* _gameScript = nullptr;
    FloorController* _floorScript = nullptr;
    CatFluidController* _fluidScript = nullptr;
    float warnDistance = 2.6f;  // from the way out, across the floor
    float warnSeconds = 1.2f;   // how long the food pulses after the warning
    float glintPeriod = 1.8f;   // seconds between two glints of a food

    static void Describe(engine::TypeBuilder<FoodLeftCue>& t);
    int warnings() const { return _warnings; }

protected:
    void OnUpdate() override;

private:
    void Pulse(engine::Transform* picture, float amount);

    std::unordered_map<engine::Transform*, engine::Vector3> _baseScale;
    int _warnedFloor = 0;  // the floor of the last warning (0: none), per stage visit
    int _lastStage = 0;
    float _warnLeft = 0;
    float _time = 0;
    int _warnings = 0;
};

}  // namespace pourpaw
