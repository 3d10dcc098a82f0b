// The onboarding hint: on the first stage, while the floors can be tilted and until the
// player first does, a finger drags across the screen (left and right, then up and down)
// with a line saying what to do; in gyro mode the finger rocks and the line says to tilt the
// device. Once the player has tilted the floors it stays away for the rest of the run (a
// restart or a stage picked from the menu loads the scene again: the progress owner, which
// outlives it, remembers), and a player whose kept progress has stage 1 cleared never sees it.
#pragma once

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class GameObject;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class FloorController;
class GameController;

class SwipeHint : public engine::Component {
public:
    engine::GameObject* _finger = nullptr;  // an image whose RectTransform is moved
    engine::Text* _label = nullptr;
    FloorController* _floorScript = nullptr;
    GameController* _gameScript = nullptr;
    std::string swipeTextKey;  // the line's text (assets/text) while the floors follow swipes
    std::string gyroTextKey;   // ... and while they follow the device's tilt
    float period = 3.2f;       // seconds for one left-right and one up-down drag
    float reach = 170;         // canvas units the finger travels from the centre
    float swipeDistance = 40;  // pixels a touch must travel to count as the first swipe
    float gyroTilt = 0.12f;    // device gravity sideways that counts as the first tilt

    static void Describe(engine::TypeBuilder<SwipeHint>& t);
    bool done() const { return _done; }
    bool showing() const { return _showing; }

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Show(bool show);
    bool _done = false;
    bool _showing = true;
    bool _touching = false;
    engine::Vector2 _touchStart;
    engine::Vector2 _fingerHome;
    float _time = 0;
};

}  // namespace pourpaw
