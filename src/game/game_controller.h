// The hub of the game scene: sets a stage up, starts, restarts and advances it, keeps the
// per-attempt flags that make every game event count once, records the collected food and
// turns it into stars. Pauses between phases are its delayed routines.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace engine {
class GameObject;
class ParticleEffect;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CameraController;
class CatFluidController;
class DishFoodController;
class EggShellController;
class FloorController;
class FlyingPan;
class TouchController;
class UIController;

class GameController : public engine::Component {
  public:
    int NowStage() const { return _nowStage; }
    void SetNowStage(int stage) { _nowStage = stage; }
    // The stage the next game scene opens on (the stages list, Restart stage); without a
    // request it opens on stage 1. Taken by the next hub that starts.
    static void RequestStartStage(int stage) { s_requestedStartStage = stage; }

    // --- stage set-up and flow ----------------------------------------------------------
    void SetStage();
    void RandomSelectCat();
    void InitCameraPosition();
    void StartStageMoveCamera();
    void EndMoveStartField();
    void EndMoveFloorMain();
    void StartStage();
    void ResetStage();
    void RestartStage();
    void NextStage();

    // --- game events (from the contact dispatcher) --------------------------------------
    void OnGetItem(int num);
    void OnGoal();
    void OnEndFloor();
    void OnFall(int type);
    void OnStartFall();
    void OnFlyingPan();

    // --- ends of animations -------------------------------------------------------------
    void EndRollPan();
    void EndServeDish();
    void EndShowResult();
    void StartParticleSuccess();
    void MoveRestartPos();
    void EndMoveReStartPos();

    // --- controls -----------------------------------------------------------------------
    void OnButtonNext();
    void OnButtonRetry();
    void OnButtonReset();
    void OnButtonResetGyro();
    void OnToggleGyroOn();
    void OnToggleGyroOff();
    void OnButtonDebug();

    // The number of distinct food items collected in this attempt.
    int GetStarCount() const;

    // --- read-only views ----------------------------------------------------------------
    bool isGoal() const { return _isGoal; }
    bool isFall() const { return _isFall; }
    bool isOnFlyingPan = false;
    int nowFloor() const { return _nowFloor; }
    // Play of this stage has begun (tilting was switched on) and the stage is not being left.
    bool isAttemptBegun() const { return _isAttemptBegun; }
    const std::vector<bool>& stageItemGetList() const { return _stageItemGetList; }

    static void Describe(engine::TypeBuilder<GameController>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    engine::Routine MoveCameraStartFloorDelay();
    engine::Routine MoveCameraFloorDelay();
    engine::Routine ShowFallDelay(engine::Vector3 fallPos);
    engine::Routine ShowPanDelay();
    engine::Routine RollPanDelay();
    engine::Routine ServeDishDelay();
    engine::Routine JudgeStageDelay(bool isNext);
    engine::Routine RestartDelay();

    // Missing siblings are a scene content error: named once, instead of a crash later.
    void RequireSiblings() const;

    // Routines that act on one attempt only; a restart or a new stage ends them so that a
    // stale floor change, fall or pan sequence never reaches into the next attempt.
    void StartAttemptRoutine(engine::Routine routine);
    void EndAttemptRoutines();

    FlyingPan* _panScript = nullptr;
    std::vector<engine::GameObject*> _fallPositionList;
    std::vector<engine::ParticleEffect*> _particleSuccessList;
    UIController* _uiScript = nullptr;
    TouchController* _touchScript = nullptr;
    FloorController* _floorScript = nullptr;
    CatFluidController* _fluidScript = nullptr;
    CameraController* _cmScript = nullptr;
    EggShellController* _eggScript = nullptr;
    DishFoodController* _dishScript = nullptr;
    bool _isGoal = false;
    bool _isFall = false;
    int _nowFloor = 0;
    std::vector<bool> _stageItemGetList;
    int _nowStage = 0;
    bool _isAttemptBegun = false;
    std::vector<engine::RoutineId> _attemptRoutines;
    static inline int s_requestedStartStage = 0;
};

}  // namespace pourpaw
