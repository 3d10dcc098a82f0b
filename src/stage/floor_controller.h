// The stage's floors: makes one stage current, reads its floors, start marker and tagged
// blocks, answers the hub's questions about it, resets it for a retry, and tilts all floors
// together every fixed step, by swipes or by the device's tilt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class GameObject;
class Transform;
class Text;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CollisionController;
class DishFood;
class Obstacle;
class StageSlider;

class FloorController : public engine::Component {
  public:
    static constexpr float TILT_STEP = 0.5f;    // degrees per fixed step
    static constexpr float TILT_LIMIT = 15.0f;  // degrees per axis
    static constexpr float GYRO_DEAD_ZONE = 0.05f;
    static constexpr float GYRO_GAIN = 15.0f / 0.15f;  // single precision: 99.99999

    // --- stage build and queries --------------------------------------------------------
    void SetStage(int stage, std::vector<DishFood*>& foodList);
    void AnalyzeStage(std::vector<DishFood*>& foodList);
    static void ShowItemPicture(const Obstacle* o, const std::vector<DishFood*>& foodList);
    void ResetFloor();
    void ShowFloorAll();
    void HideFloor(int num);
    void HideFloorsAbove(float worldY);  // every floor whose surface is higher than worldY
    void ResetObstacles();
    void SetFloorlocalEulerAngles(engine::Vector3 angle);
    void SetFloorlocalRotation(engine::Quaternion quo);
    engine::Vector3 GetStartPosition() const { return _startPosition; }
    int GetItemNum() const;
    // The food items of any stage of the list (1-based), counted in its content whether it is
    // current or not; 0 for a number outside the list.
    int GetStageItemNum(int stage) const;
    int GetStageNum() const { return static_cast<int>(_StageList.size()); }
    int GetFloorNum() const { return static_cast<int>(_floorTransList.size()); }
    float GetFloorY(int num) const;

    // --- tilting ------------------------------------------------------------------------
    void UpdateMoveFloor();      // swipe mode, once per fixed step
    void UpdateMoveFloorGyro();  // gyro mode, once per fixed step
    void OnSwipeR();
    void OnSwipeL();
    void OnSwipeHRelease();
    void OnSwipeU();
    void OnSwipeD();
    void OnSwipeVRelease();
    void SetTouchEnabled(bool b);  // tilting allowed; takes a new gyro reference
    void ResetGyro();
    void SetSwipeMode(bool b);  // true: swipes, false: gyro; drops any swipe in progress

    // --- swipe guides (no effect unless guides are in use) ------------------------------
    void ShowSwipeGuideH(int num);
    void ShowSwipeGuideV(int num);
    void HideSwipeGuideH();
    void HideSwipeGuideV();
    void ShowSwipeGuideGyroH(int num) { ShowSwipeGuideH(num); }
    void ShowSwipeGuideGyroV(int num) { ShowSwipeGuideV(num); }
    void HideSwipeGuideGyroH() { HideSwipeGuideH(); }
    void HideSwipeGuideGyroV() { HideSwipeGuideV(); }

    // --- read-only views ----------------------------------------------------------------
    std::vector<Obstacle*>& obstacleList() { return _obstacleList; }
    const std::vector<StageSlider*>& sliderList() const { return _sliderList; }
    const std::vector<engine::Transform*>& floorTransList() const { return _floorTransList; }
    engine::Transform* transStage() const { return _transStage; }
    int floorHMoveType() const { return _floorHMoveType; }
    int floorVMoveType() const { return _floorVMoveType; }
    bool moveEnabled() const { return _moveEnabled; }
    bool swipeEnable() const { return _swipeEnable; }
    engine::Vector2 baseGyro() const { return _baseGyro; }

    static void Describe(engine::TypeBuilder<FloorController>& t);

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFixedUpdate() override;

  private:
    void RefreshGyroFormats();
    void SetGuideActive(int index, bool active);
    void ResetSliders();

    std::vector<engine::GameObject*> _StageList;
    std::vector<engine::GameObject*> _swipeGuideList;
    engine::Text* _textGyro01 = nullptr;
    engine::Text* _textGyro02 = nullptr;
    int _floorHMoveType = 0;
    int _floorVMoveType = 0;
    engine::Transform* _transStage = nullptr;
    bool _moveEnabled = false;
    std::string _gyroValueFormat, _gyroAngleFormat;  // the gyro readouts, in the player's language
    std::uint32_t _gyroFormatsRevision = 0;
    engine::Vector3 _startPosition;
    std::vector<Obstacle*> _obstacleList;
    std::vector<StageSlider*> _sliderList;  // the stage's sliding blocks, run while tilting is on
    std::vector<engine::Transform*> _floorTransList;
    CollisionController* _colScript = nullptr;
    engine::Vector2 _baseGyro;
    bool _swipeGuide = false;
    bool _swipeEnable = true;
};

}  // namespace pourpaw
