// The sandbox scene's controller: one floor tilted with held direction controls (0.3° per
// fixed step, up to ±12°, no gyro), the cat's size step shown as a number, and a reset that
// puts the cat back at its start at full size with the floor level.
#pragma once

#include <vector>

#include "platform/component.h"

namespace engine {
class GameObject;
class Text;
class Transform;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatFluidController;

class DemoController : public engine::Component {
public:
    static constexpr int INIT_SIZE = 10;     // the size number at start and after a reset
    static constexpr float MOVE_STEP = 0.3f; // degrees per fixed step
    static constexpr float MOVE_LIMIT = 12;  // degrees either way

    static void Describe(engine::TypeBuilder<DemoController>& t);

    // Held direction controls: press sets the direction of an axis, release clears it.
    void OnSwipeR();
    void OnSwipeL();
    void OnSwipeHRelease();
    void OnSwipeU();
    void OnSwipeD();
    void OnSwipeVRelease();
    // One size step up or down, within 1 … 10; only the number and its label change (the
    // size controls also call the cat's own grow and shrink steps).
    void ChangeSize(bool isAdd);
    void OnButtonReset();

    int sizeNum() const { return _sizeNum; }
    int floorHMoveType() const { return _floorHMoveType; }
    int floorVMoveType() const { return _floorVMoveType; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFixedUpdate() override { UpdateMoveFloor(); }

private:
    void UpdateMoveFloor();
    void ShowSwipeGuideH(int type);
    void ShowSwipeGuideV(int type);
    void HideSwipeGuideH();
    void HideSwipeGuideV();
    void ShowSizeGuide();
    engine::GameObject& Guide(int index) const;

    engine::GameObject* _floorObject = nullptr;
    std::vector<engine::GameObject*> _swipeGuideList;  // 0 right, 1 left, 2 up, 3 down
    CatFluidController* _fluidScript = nullptr;
    engine::Text* _textSize = nullptr;
    // Where the cat appears when the sandbox opens (3 above it) and returns on reset.
    engine::GameObject* _catStartPoint = nullptr;
    int _floorHMoveType = 0;  // 0 none, 1 right, 2 left
    int _floorVMoveType = 0;  // 0 none, 1 up, 2 down
    engine::Transform* _transFloor = nullptr;
    int _sizeNum = INIT_SIZE;
};

}  // namespace pourpaw
