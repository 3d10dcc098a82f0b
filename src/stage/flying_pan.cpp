#include "stage/flying_pan.h"

#include <cmath>

#include "game/game_controller.h"
#include "game/scene_content.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(FlyingPan)

void FlyingPan::Describe(TypeBuilder<FlyingPan>& t) {
    t.Required("_gcScript", &FlyingPan::_gcScript)
        .Field("_rollRadius", &FlyingPan::_rollRadius)
        .Field("_rollSpeed", &FlyingPan::_rollSpeed);
}

void FlyingPan::OnCreate() {
    SceneContent::Require(this, _gcScript, "_gcScript");
    _trans = transform();
    _initPos = _trans->localPosition();
    _isRollAction = false;
}

void FlyingPan::OnUpdate() {
    UpdateRollAction();
}

void FlyingPan::StartRollAction() {
    MoveToRollInit();
    StartRoutine(StopRollActionDelay());
}

void FlyingPan::MoveToRollInit() {
    Tweens::LocalMoveZ(_trans, _initPos.z + 1, 0.3f).OnComplete([this] { _isRollAction = true; });
}

Routine FlyingPan::StopRollActionDelay() {
    co_await WaitSeconds(3.0f);
    StopRollAction();
}

void FlyingPan::StopRollAction() {
    _isRollAction = false;
    MoveEndRoll();
}

void FlyingPan::MoveEndRoll() {
    Tweens::LocalMove(_trans, _initPos, 0.3f).OnComplete([this] { _gcScript->EndRollPan(); });
}

// The angle follows the game clock, not the start of the roll, so the first frame may jump
// to any point of the circle.
void FlyingPan::UpdateRollAction() {
    if (!_isRollAction) return;
    float a = Time::time() * _rollSpeed;
    _rollX = _rollRadius * Mathf::Sin(a);
    _rollZ = _rollRadius * Mathf::Cos(a);
    _trans->SetPosition({_initPos.x + _rollX, _initPos.y, _initPos.z + _rollZ});
}

void FlyingPan::StartMoveDish() {
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMoveY(_trans, -23.2f, 1));
    s.Append(Tweens::LocalMoveX(_trans, -3, 4));
    s.Append(Tweens::LocalRotate(_trans, {0, 0, 90}, 2));
    // The cat rides the pan's collider in the fluid solver, so the serve moves in step with it.
    s.SetUpdate(TweenUpdate::Fixed, true);
    s.OnComplete([this] { ReverseInitPos(); });
}

// The cat has slid onto the plate by the end of the tip; seen from the dish view the tipped pan
// is edge-on, a bar beside the plate, so it goes back the way it came at once, out of view.
void FlyingPan::ReverseInitPos() {
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMove(_trans, _initPos, 0.5f));
    s.Append(Tweens::LocalRotate(_trans, {0, 0, 0}, 0.5f));
}

}  // namespace pourpaw
