/*
 * Plays the hatching as a chain of tweens on three parts, a base and two shell halves. SetInitPos
 * closes and shows the egg, StartCrackEgg swings the halves apart, and the end of that swing
 * starts MoveToEggUpper, which lifts the base and then deactivates it. SetInitPos must run again
 * before the next hatching, since the previous one leaves the base hidden and the halves open.
 */
#include "stage/egg_shell_controller.h"

#include "game/scene_content.h"
#include "platform/game_object.h"
#include "platform/tween.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(EggShellController)

void EggShellController::Describe(TypeBuilder<EggShellController>& t) {
    t.Required("_eggShellBase", &EggShellController::_eggShellBase)
        .Required("_eggShellLeft", &EggShellController::_eggShellLeft)
        .Required("_eggShellRight", &EggShellController::_eggShellRight);
}

void EggShellController::OnCreate() {
    FindParts();
}

// Again before each use: with a part missing, OnCreate raised and the transforms are unset,
// and the calls must raise the same clear error rather than use them.
void EggShellController::FindParts() {
    SceneContent::Require(this, _eggShellBase, "_eggShellBase");
    SceneContent::Require(this, _eggShellLeft, "_eggShellLeft");
    SceneContent::Require(this, _eggShellRight, "_eggShellRight");
    _transEggShellBase = _eggShellBase->transform();
    _transEggShellLeft = _eggShellLeft->transform();
    _transEggShelRight = _eggShellRight->transform();
}

void EggShellController::SetInitPos(Vector3 startFieldPos) {
    FindParts();
    // A start position of (0, 0, 0) puts the egg at (0, 4.4, 1.23).
    _transEggShellBase->SetLocalPosition(startFieldPos + START_POS_DIFF);
    _transEggShellLeft->SetLocalEulerAngles({0, 0, 0});
    _transEggShelRight->SetLocalEulerAngles({0, 0, 0});
    _eggShellBase->SetActive(true);
}

void EggShellController::StartCrackEgg() {
    FindParts();
    Tweens::LocalRotate(_transEggShellLeft, {0, 40, 0}, 1, RotateMode::FastBeyond360);
    // Both halves turn for the same duration, so the completion of this one alone stands for the
    // pair.
    Tweens::LocalRotate(_transEggShelRight, {0, -40, 0}, 1, RotateMode::FastBeyond360).OnComplete([this] {
        MoveToEggUpper();
    });
}

void EggShellController::MoveToEggUpper() {
    FindParts();
    Tweens::LocalMoveY(_transEggShellBase, 17, 1).SetDelay(0.3f).OnComplete([this] {
        _eggShellBase->SetActive(false);
    });
}

}  // namespace pourpaw
