// Reads the primary touch once per frame, skips touches over interface elements, and on the
// game screen turns the finger's offset from its touch-down point into floor swipe reports.
#pragma once

#include "game/define_set.h"
#include "platform/component.h"
#include "platform/math.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class FloorController;
class GameController;
class UIController;

class TouchController : public engine::Component {
  public:
    static constexpr float SWIPE_THRESHOLD = 0.1f;  // of the screen width, on both axes

    void ManageTouch();
    void SetTouchType(DefineSet::ScreenType type);
    void SetTouchEnabled(bool b) { _isTouchEnabled = b; }
    void ManageGameTouch() { PatternVelmo(); }
    void ManageTitleTouch();
    void PatternVelmo();

    DefineSet::ScreenType touchType() const { return _TouchType; }
    bool isTouchEnabled() const { return _isTouchEnabled; }
    engine::Vector3 touchPos() const { return _touchPos; }

    static void Describe(engine::TypeBuilder<TouchController>& t);

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    FloorController* _floorScript = nullptr;
    DefineSet::ScreenType _TouchType = DefineSet::ScreenType::Game;
    bool _isTouchEnabled = true;
    engine::Vector3 _touchPos;
    bool _isTouchOnInterface = false;  // the present touch went down on an interface element
    GameController* _gcScript = nullptr;
    UIController* _uiScript = nullptr;
};

}  // namespace pourpaw
