#include "input/touch_controller.h"

#include <cmath>

#include "game/game_controller.h"
#include "game/scene_content.h"
#include "input/touch_util.h"
#include "platform/input.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/floor_controller.h"
#include "ui/ui_controller.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(TouchController)

void TouchController::Describe(TypeBuilder<TouchController>& t) {
    t.Required("_floorScript", &TouchController::_floorScript).Field("_TouchType", &TouchController::_TouchType);
    t.Method("SetTouchType", &TouchController::SetTouchType)
        .Method("SetTouchEnabled", &TouchController::SetTouchEnabled)
        .Method("ManageGameTouch", &TouchController::ManageGameTouch);
}

void TouchController::OnCreate() {
    _gcScript = GetComponent<GameController>();
    _uiScript = GetComponent<UIController>();
    SceneContent::Require(this, _floorScript, "_floorScript");
    // The engine reports only the primary touch to the game; there is no multi-touch to turn off.
}

void TouchController::OnUpdate() {
    ManageTouch();
}

void TouchController::SetTouchType(DefineSet::ScreenType type) {
    _TouchType = type;
    _isTouchEnabled = true;
}

void TouchController::ManageTouch() {
    if (Input::touchCount() == 0) return;
    const Touch& touch = Input::GetTouch(0);
    // Every touch measures from its own touch-down point; one that went down on a button or
    // toggle is the button's for its whole life and never becomes a swipe.
    if (touch.phase == TouchPhase::Began) {
        _touchPos = TouchUtil::GetTouchPosition();
        _isTouchOnInterface = Ui::IsPointerOverElement(touch.position);
    }
    if (_isTouchOnInterface) return;
    // A drag that passes over a button reports nothing while it is over it.
    if (Ui::IsPointerOverElement(touch.position)) return;
    if (!_isTouchEnabled) return;
    switch (_TouchType) {
        case DefineSet::ScreenType::Game:
            PatternVelmo();
            break;
        case DefineSet::ScreenType::Title:
            ManageTitleTouch();
            break;
        case DefineSet::ScreenType::Finish:
            break;
    }
}

void TouchController::ManageTitleTouch() {
    if (TouchUtil::GetTouch() != TouchUtil::TouchInfo::Began) return;
    _isTouchEnabled = false;
    _TouchType = DefineSet::ScreenType::Game;
}

// Only the finger's offset from its touch-down point counts, measured in screen widths on
// both axes so that the threshold is the same distance either way.
void TouchController::PatternVelmo() {
    TouchUtil::TouchInfo phase = TouchUtil::GetTouch();
    Vector3 p = TouchUtil::GetTouchPosition();
    float width = static_cast<float>(Screen::width());
    if (phase == TouchUtil::TouchInfo::Moved || phase == TouchUtil::TouchInfo::Stationary) {
        float dx = (p.x - _touchPos.x) / width;
        if (dx > 0 && std::fabs(dx) > SWIPE_THRESHOLD)
            _floorScript->OnSwipeR();
        else if (dx < 0 && std::fabs(dx) > SWIPE_THRESHOLD)
            _floorScript->OnSwipeL();
        else
            _floorScript->OnSwipeHRelease();
        float dy = (p.y - _touchPos.y) / width;
        if (dy > 0 && std::fabs(dy) > SWIPE_THRESHOLD)
            _floorScript->OnSwipeU();
        else if (dy < 0 && std::fabs(dy) > SWIPE_THRESHOLD)
            _floorScript->OnSwipeD();
        else
            _floorScript->OnSwipeVRelease();
    } else if (phase == TouchUtil::TouchInfo::Ended) {
        _floorScript->OnSwipeHRelease();
        _floorScript->OnSwipeVRelease();
    } else if (phase == TouchUtil::TouchInfo::Began) {
        _touchPos = p;
    }
}

}  // namespace pourpaw
