// The camera rig: snaps to and timed moves between the game's fixed views (a floor's playing
// view, the start view, the pan, the dish and a fall), calling back into the hub when a move
// ends.
#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class Camera;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class GameController;

class CameraController : public engine::Component {
  public:
    static inline const engine::Vector3 MAIN_POS_DIFF{0, 19, -15.66f};  // y added to the floor height
    static inline const engine::Vector3 MAIN_ANGLE{60, 0, 0};
    static inline const engine::Vector3 START_POS_DIFF{0, 6.4f, -4.3f};  // added to the start position
    static inline const engine::Vector3 START_ANGLE{50, 0, 0};
    // The pan in the lower middle of the screen, below the counter and the "into the pan" message.
    static inline const engine::Vector3 PAN_POS{7.8f, -4.2f, -1.0f};
    static inline const engine::Vector3 PAN_ANGLE{52.64f, 0, 0};  // pan and fall views
    // The dish below the result's stars, seen from just left of where the tipped pan stands
    // (nearly edge-on, so it never hides the dish), turned a little left to centre the dish.
    static inline const engine::Vector3 DISH_POS{-3.3f, -6.5f, -3.0f};
    static inline const engine::Vector3 DISH_ANGLE{52.64f, 353, 0};
    // Added to the fall position: the fallen cat in the lower third, below the "Oops" message and Retry.
    static inline const engine::Vector3 FALL_POS_DIFF{0, 23.6f, -9.3f};

    // Snaps: local pose at once; a move in progress is not touched.
    void SetFloorPosition(float floorY);
    void SetPanPos();
    void SetFallPos(engine::Vector3 pos);

    // Moves: world pose interpolated per frame, then the hub is called back.
    void MoveToStart(float sec, engine::Vector3 startFieldPos);
    void MoveToFloorMain(float floorY, float sec);
    void MoveToDish(float sec);
    void MoveToRestart(float floorY, float sec);
    // Starts a move; a move in progress is replaced and its callback never called.
    void SetMoveParam(engine::Vector3 dstpos, engine::Vector3 dstAngle, float time,
                      std::function<void()> func);
    void UpdateMove();
    // Ends a move in progress where the camera is; its callback is not called.
    void StopMove() { _isMoveEnabled = false; }

    bool isMoveEnabled() const { return _isMoveEnabled; }
    engine::Vector3 moveTargetPos() const { return _dstPos; }        // of the current or last move
    engine::Vector3 moveTargetAngles() const { return _dstAngle; }
    engine::Transform* camTrans() const { return _camTrans; }

    static void Describe(engine::TypeBuilder<CameraController>& t);

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    engine::Camera* _mainCamera = nullptr;
    GameController* _gcScript = nullptr;
    engine::Transform* _camTrans = nullptr;
    std::function<void()> _endMoveFunc;
    engine::Vector3 _dstPos;
    engine::Vector3 _orgPos;
    engine::Vector3 _dstAngle;
    engine::Vector3 _orgAngle;
    float _passlTime = 0;
    float _totalTime = 0;
    bool _isMoveEnabled = false;
};

}  // namespace pourpaw
