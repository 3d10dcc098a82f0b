// Sections: set-up · stage flow · game events · ends of animations · controls · routines
#include "game/game_controller.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "camera/camera_controller.h"
#include "game/sounds.h"
#include "cat/cat_fluid_controller.h"
#include "cat/cat_parts_uv_changer.h"
#include "input/touch_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/particle_effect.h"
#include "platform/type_registry.h"
#include "save/progress_manager.h"
#include "stage/dish_food_controller.h"
#include "stage/egg_shell_controller.h"
#include "stage/floor_controller.h"
#include "stage/flying_pan.h"
#include "ui/ui_controller.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(GameController)

void GameController::Describe(TypeBuilder<GameController>& t) {
    t.Required("_panScript", &GameController::_panScript)
        .Required("_fallPositionList", &GameController::_fallPositionList)
        .Required("_particleSuccessList", &GameController::_particleSuccessList);
    t.RequireSibling<UIController>()
        .RequireSibling<TouchController>()
        .RequireSibling<FloorController>()
        .RequireSibling<CatFluidController>()
        .RequireSibling<CameraController>()
        .RequireSibling<EggShellController>()
        .RequireSibling<DishFoodController>();
    t.Method("OnButtonNext", &GameController::OnButtonNext)
        .Method("OnButtonRetry", &GameController::OnButtonRetry)
        .Method("OnButtonReset", &GameController::OnButtonReset)
        .Method("OnButtonResetGyro", &GameController::OnButtonResetGyro)
        .Method("OnToggleGyroOn", &GameController::OnToggleGyroOn)
        .Method("OnToggleGyroOff", &GameController::OnToggleGyroOff)
        .Method("OnButtonDebug", &GameController::OnButtonDebug);
}

// --- set-up -----------------------------------------------------------------------------------

void GameController::OnCreate() {
    _uiScript = GetComponent<UIController>();
    _touchScript = GetComponent<TouchController>();
    _floorScript = GetComponent<FloorController>();
    _fluidScript = GetComponent<CatFluidController>();
    _cmScript = GetComponent<CameraController>();
    _eggScript = GetComponent<EggShellController>();
    _dishScript = GetComponent<DishFoodController>();
    RequireSiblings();
}

void GameController::RequireSiblings() const {
    struct Sibling {
        const void* script;
        const char* type;
    };
    const Sibling siblings[] = {{_uiScript, "UIController"},        {_touchScript, "TouchController"},
                                {_floorScript, "FloorController"},  {_fluidScript, "CatFluidController"},
                                {_cmScript, "CameraController"},    {_eggScript, "EggShellController"},
                                {_dishScript, "DishFoodController"}};
    for (const Sibling& s : siblings)
        if (!s.script)
            throw std::logic_error("GameController on '" + gameObject()->name + "' needs a " + s.type +
                                   " on the same object");
}

void GameController::OnStart() {
    RequireSiblings();
    const int requested = std::exchange(s_requestedStartStage, 0);
    _nowStage = requested >= 1 && requested <= _floorScript->GetStageNum() ? requested : 1;
    SetStage();
    InitCameraPosition();
    StartStageMoveCamera();
}

// --- stage flow -------------------------------------------------------------------------------

void GameController::SetStage() {
    EndAttemptRoutines();
    _isAttemptBegun = false;
    _nowFloor = 1;
    _dishScript->SelectStageDishFood(_nowStage);
    std::vector<DishFood*>& foodList = _dishScript->CreateStageDishFoodList(_nowStage);
    _floorScript->SetStage(_nowStage, foodList);
    _stageItemGetList.assign(static_cast<size_t>(_floorScript->GetItemNum()), false);
    RandomSelectCat();
    _isGoal = false;
    _isFall = false;
    isOnFlyingPan = false;
    _eggScript->SetInitPos(_floorScript->GetStartPosition());
    _uiScript->SetStageInitUI(_nowStage, foodList);
}

void GameController::RandomSelectCat() {
    _fluidScript->SelectCatParts(Engine::Get().random().Range(1, 5));
}

void GameController::InitCameraPosition() {
    _cmScript->SetFloorPosition(_floorScript->GetFloorY(1));
}

void GameController::StartStageMoveCamera() {
    _cmScript->MoveToStart(1, _floorScript->GetStartPosition());
}

void GameController::EndMoveStartField() {
    _fluidScript->ShowFluid(_floorScript->GetStartPosition());
    _eggScript->StartCrackEgg();
    StartRoutine(MoveCameraStartFloorDelay());
}

// Play starts once per opening: a later move onto floor 1 (there is none after a restart)
// must not take the gyro reference again in the middle of play.
void GameController::EndMoveFloorMain() {
    if (_nowFloor == 1 && !_isAttemptBegun) StartStage();
}

void GameController::StartStage() {
    _isAttemptBegun = true;
    _floorScript->SetTouchEnabled(true);
}

void GameController::ResetStage() {
    _floorScript->ResetFloor();
    _uiScript->SetStageResetUI(_nowStage);
    _isGoal = false;
    _isFall = false;
    isOnFlyingPan = false;
    _nowFloor = 1;
    std::fill(_stageItemGetList.begin(), _stageItemGetList.end(), false);
    _dishScript->ResetDishFoodList();
}

// Only an attempt that has begun can be restarted: during the opening the stage is starting
// anyway, and after Next it is being left (tilting must stay off until the next one plays).
// Whatever the old attempt still had under way ends here, the camera's move included.
void GameController::RestartStage() {
    if (!_isAttemptBegun) return;
    EndAttemptRoutines();
    _cmScript->StopMove();
    ResetStage();
    _fluidScript->ResetStartPosition();
    _fluidScript->SetHeaderColliderEnabled(true);  // a goal of the old attempt switched it off
    InitCameraPosition();
    StartStage();
}

void GameController::NextStage() {
    _nowStage = _nowStage + 1;
    if (_nowStage > _floorScript->GetStageNum()) _nowStage = 1;
    SetStage();
}

// --- game events ------------------------------------------------------------------------------

void GameController::OnGetItem(int num) {
    Debug::Log("Get Item=" + std::to_string(num));
    _stageItemGetList.at(static_cast<size_t>(num - 1)) = true;
    _uiScript->SetFoodGet(num);
    _dishScript->ShowDishFood(num);
}

void GameController::OnGoal() {
    if (_isGoal || _isFall) return;
    Debug::Log("Goal!");
    _isGoal = true;
    _floorScript->SetTouchEnabled(false);
    _fluidScript->SetHeaderColliderEnabled(false);
    StartAttemptRoutine(ShowPanDelay());
}

// After a goal or a fall the attempt is over: a part of the body that still reaches a floor
// end moves no camera. There is no floor beyond the last one to go on to.
void GameController::OnEndFloor() {
    if (_isGoal || _isFall || _nowFloor >= _floorScript->GetFloorNum()) return;
    _nowFloor = _nowFloor + 1;
    Sounds::Play(Sounds::kFloor);
    StartAttemptRoutine(MoveCameraFloorDelay());
}

void GameController::OnFall(int type) {
    if (_isFall || _isGoal) return;
    _isFall = true;
    Debug::Log("OnFall:" + std::to_string(type));
    Sounds::Play(Sounds::kFall);
    _floorScript->SetTouchEnabled(false);
    Vector3 fallPos = _fallPositionList.at(static_cast<size_t>(type - 1))->transform()->position();
    StartAttemptRoutine(ShowFallDelay(fallPos));
}

void GameController::OnStartFall() {
    _fluidScript->SetStartFall();
}

void GameController::OnFlyingPan() {
    if (isOnFlyingPan) return;
    isOnFlyingPan = true;
    Sounds::Play(Sounds::kPan);
    Sounds::Play(Sounds::kSizzle);
    StartAttemptRoutine(RollPanDelay());
    _uiScript->SetFryingPanMessageVisible(true);
}

// --- ends of animations -----------------------------------------------------------------------

// The pan's roll and the camera's move to the dish outlive a restart; their ends only count
// for an attempt that is on the pan.
void GameController::EndRollPan() {
    if (!isOnFlyingPan) return;
    Sounds::Play(Sounds::kServe);
    StartAttemptRoutine(ServeDishDelay());
    _uiScript->SetFryingPanMessageVisible(false);
    _uiScript->SetFoodCounterVisible(false);
}

void GameController::EndServeDish() {
    if (!isOnFlyingPan) return;
    _fluidScript->SetPartsAngleToVelocity(false);
    const int food = GetStarCount();
    _uiScript->ShowResult(food);
    // The result shows one star more than the food collected (star 0 always comes up).
    if (ProgressManager* progress = ProgressManager::Instance()) progress->RecordResult(_nowStage, food + 1, food);
}

void GameController::EndShowResult() {
    StartParticleSuccess();
}

void GameController::StartParticleSuccess() {
    for (ParticleEffect* effect : _particleSuccessList) effect->Play();
}

void GameController::MoveRestartPos() {
    _isAttemptBegun = false;
    _uiScript->HideResult();
    _cmScript->MoveToRestart(_floorScript->GetFloorY(1), 3);
    StartRoutine(JudgeStageDelay(true));
}

void GameController::EndMoveReStartPos() {
    StartRoutine(RestartDelay());
}

int GameController::GetStarCount() const {
    return static_cast<int>(std::count(_stageItemGetList.begin(), _stageItemGetList.end(), true));
}

// --- controls ---------------------------------------------------------------------------------

void GameController::OnButtonNext() {
    MoveRestartPos();
}

void GameController::OnButtonRetry() {
    _uiScript->HideFallUI();
    RestartStage();
}

void GameController::OnButtonReset() {
    RestartStage();
}

void GameController::OnButtonResetGyro() {
    RestartStage();
    _floorScript->ResetGyro();
}

void GameController::OnToggleGyroOn() {
    Debug::Log("OnToggleGyroOn");
    _floorScript->SetSwipeMode(false);
}

void GameController::OnToggleGyroOff() {
    Debug::Log("OnToggleGyroOff");
    _floorScript->SetSwipeMode(true);
}

void GameController::OnButtonDebug() {
    int num = Engine::Get().random().Range(1, 5);
    // The skin switcher sits beside the cat on this object.
    GetComponent<CatPartsUvChanger>()->ChangeUvAllParts(num);
}

// --- routines ---------------------------------------------------------------------------------

void GameController::StartAttemptRoutine(Routine routine) {
    // Finished ones are dropped so the list stays as short as the attempt's live routines.
    std::erase_if(_attemptRoutines, [this](RoutineId id) { return !IsRoutineRunning(id); });
    _attemptRoutines.push_back(StartRoutine(std::move(routine)));
}

void GameController::EndAttemptRoutines() {
    for (RoutineId id : _attemptRoutines) StopRoutine(id);
    _attemptRoutines.clear();
}

Routine GameController::MoveCameraStartFloorDelay() {
    co_await WaitSeconds(2.0f);
    _cmScript->MoveToFloorMain(_floorScript->GetFloorY(_nowFloor), 0.5f);
    _fluidScript->SetPartsAngleToVelocity(true);
}

// Reads _nowFloor after the wait: two floor ends within 1 s both go to the last floor reached.
// A goal or a fall within the wait keeps its own view.
Routine GameController::MoveCameraFloorDelay() {
    co_await WaitSeconds(1.0f);
    if (_isGoal || _isFall) co_return;
    _floorScript->HideFloor(_nowFloor - 1);
    _cmScript->MoveToFloorMain(_floorScript->GetFloorY(_nowFloor), 0.5f);
}

Routine GameController::ShowFallDelay(Vector3 fallPos) {
    co_await WaitSeconds(0.3f);
    _cmScript->StopMove();  // a floor change under way would take the view away again
    _cmScript->SetFallPos(fallPos);
    _fluidScript->SetFallPosition(fallPos);
    co_await WaitSeconds(2.0f);
    _uiScript->ShowFallUI();
}

Routine GameController::ShowPanDelay() {
    co_await WaitSeconds(1.0f);
    _cmScript->StopMove();
    _cmScript->SetPanPos();
    _fluidScript->SetFallPanPosition();
}

Routine GameController::RollPanDelay() {
    co_await WaitSeconds(1.0f);
    _panScript->StartRollAction();
}

Routine GameController::ServeDishDelay() {
    co_await WaitSeconds(1.0f);
    _panScript->StartMoveDish();
    co_await WaitSeconds(1.0f);
    // The camera glides from the pan to the dish, and later rises from it to the next stage,
    // through the height of the floors above the dish view: out of both views, they go.
    _floorScript->HideFloorsAbove(CameraController::DISH_POS.y);
    _cmScript->MoveToDish(4);
}

Routine GameController::JudgeStageDelay(bool isNext) {
    co_await WaitSeconds(1.5f);
    if (isNext)
        NextStage();
    else
        SetStage();
}

Routine GameController::RestartDelay() {
    co_await WaitSeconds(1.0f);
    StartStageMoveCamera();
}

}  // namespace pourpaw
