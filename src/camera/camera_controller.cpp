/*
 * Drives the main camera's transform, either snapping it to a view at once or moving it there over
 * a set time. Each MoveTo method hands a target pose, a duration and a hub callback to
 * SetMoveParam, which records the current world pose as the start; UpdateMove then blends from
 * start to target every frame and calls the hub at the end. The moves share one set of fields, so
 * only one can run at a time.
 */
#include "camera/camera_controller.h"

#include <cmath>

#include "game/game_controller.h"
#include "game/scene_content.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(CameraController)

void CameraController::Describe(TypeBuilder<CameraController>& t) {
    t.Required("_mainCamera", &CameraController::_mainCamera);
}

void CameraController::OnCreate() {
    _gcScript = GetComponent<GameController>();
    SceneContent::Require(this, _mainCamera, "_mainCamera");
    _camTrans = _mainCamera->transform();
}

void CameraController::OnUpdate() {
    UpdateMove();
}

// --- snaps ------------------------------------------------------------------------------------

void CameraController::SetFloorPosition(float floorY) {
    // A running move writes its own pose in the next UpdateMove, so a snap lasts only when no move
    // is under way or StopMove has ended it.
    _camTrans->SetLocalPosition({MAIN_POS_DIFF.x, MAIN_POS_DIFF.y + floorY, MAIN_POS_DIFF.z});
    _camTrans->SetLocalEulerAngles(MAIN_ANGLE);
}

void CameraController::SetPanPos() {
    _camTrans->SetLocalPosition(PAN_POS);
    _camTrans->SetLocalEulerAngles(PAN_ANGLE);
}

void CameraController::SetFallPos(Vector3 pos) {
    _camTrans->SetLocalPosition(pos + FALL_POS_DIFF);
    _camTrans->SetLocalEulerAngles(PAN_ANGLE);
}

// --- moves ------------------------------------------------------------------------------------

void CameraController::MoveToStart(float sec, Vector3 startFieldPos) {
    SetMoveParam(startFieldPos + START_POS_DIFF, START_ANGLE, sec,
                 [this] { _gcScript->EndMoveStartField(); });
}

void CameraController::MoveToFloorMain(float floorY, float sec) {
    SetMoveParam({MAIN_POS_DIFF.x, MAIN_POS_DIFF.y + floorY, MAIN_POS_DIFF.z}, MAIN_ANGLE, sec,
                 [this] { _gcScript->EndMoveFloorMain(); });
}

void CameraController::MoveToDish(float sec) {
    SetMoveParam(DISH_POS, DISH_ANGLE, sec, [this] { _gcScript->EndServeDish(); });
}

void CameraController::MoveToRestart(float floorY, float sec) {
    SetMoveParam({MAIN_POS_DIFF.x, MAIN_POS_DIFF.y + floorY, MAIN_POS_DIFF.z}, MAIN_ANGLE, sec,
                 [this] { _gcScript->EndMoveReStartPos(); });
}

void CameraController::SetMoveParam(Vector3 dstpos, Vector3 dstAngle, float time,
                                    std::function<void()> func) {
    _isMoveEnabled = false;
    // The start is the pose at this moment, so a move that replaces another continues from
    // wherever the camera had got to.
    _orgPos = _camTrans->position();
    _orgAngle = _camTrans->eulerAngles();
    _endMoveFunc = std::move(func);
    _dstPos = dstpos;
    _dstAngle = dstAngle;
    _totalTime = time;
    _passlTime = 0;
    _isMoveEnabled = true;
}

namespace {
// From s towards e along the shorter arc.
float ShortArc(float s, float e, float t) {
    // The difference is wrapped into 0 to 360 and then to at most half a turn: from 0 to 353 it
    // becomes -7, so halfway gives -3.5 and not 176.5.
    float d = e - s;
    d -= 360.0f * std::floor(d / 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return s + d * Mathf::Clamp01(t);
}
}  // namespace

void CameraController::UpdateMove() {
    if (!_isMoveEnabled) return;
    _passlTime += Time::deltaTime();
    // A move of no length ends in its first frame, even while game time stands still.
    float t = _totalTime > 0 ? _passlTime / _totalTime : 1.0f;
    if (t >= 1) {
        // Cleared before the callback runs, so that a move started there stays enabled. The exact
        // target is then written, whatever the last frame's overshoot.
        _isMoveEnabled = false;
        _camTrans->SetPosition(_dstPos);
        _camTrans->SetEulerAngles(_dstAngle);
        // A copy: the callback may start the next move, which replaces _endMoveFunc.
        if (_endMoveFunc) {
            auto func = _endMoveFunc;
            func();
        }
        return;
    }
    if (!(_orgPos == _dstPos)) _camTrans->SetPosition(_orgPos + (_dstPos - _orgPos) * Mathf::Clamp01(t));
    if (!(_orgAngle == _dstAngle)) {
        Vector3 a;
        for (int i = 0; i < 3; ++i)
            a[i] = _orgAngle[i] != _dstAngle[i] ? ShortArc(_orgAngle[i], _dstAngle[i], t) : _orgAngle[i];
        _camTrans->SetEulerAngles(a);
    }
}

}  // namespace pourpaw
