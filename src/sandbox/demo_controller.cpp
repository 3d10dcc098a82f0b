/*
 * Tilts the sandbox floor while a direction is held and keeps the size label in step with its
 * number. The press and release handlers only store a direction for their axis and switch the
 * guides; the floor itself turns in UpdateMoveFloor, once per fixed step. OnCreate has to run
 * first, because it fetches the _transFloor that the tilt and the reset use without a check.
 * Pointers and guides that are not set end in an exception naming the object and the field.
 */
#include "sandbox/demo_controller.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "cat/cat_fluid_controller.h"
#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "ui/localization.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(DemoController)

void DemoController::Describe(engine::TypeBuilder<DemoController>& t) {
    t.Required("_floorObject", &DemoController::_floorObject)
        .Field("_swipeGuideList", &DemoController::_swipeGuideList)
        .Field("_fluidScript", &DemoController::_fluidScript)
        .Field("_textSize", &DemoController::_textSize)
        .Field("_catStartPoint", &DemoController::_catStartPoint)
        .Method("OnSwipeR", &DemoController::OnSwipeR)
        .Method("OnSwipeL", &DemoController::OnSwipeL)
        .Method("OnSwipeHRelease", &DemoController::OnSwipeHRelease)
        .Method("OnSwipeU", &DemoController::OnSwipeU)
        .Method("OnSwipeD", &DemoController::OnSwipeD)
        .Method("OnSwipeVRelease", &DemoController::OnSwipeVRelease)
        .Method("ChangeSize", &DemoController::ChangeSize)
        .Method("OnButtonReset", &DemoController::OnButtonReset);
}

namespace {
// The engine reads angles back in 0 … 360; the limits are signed.
float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

// Hands the pointer back so that a caller can check and use it in one expression.
template <class T>
T* Require(T* p, const DemoController* self, const char* field) {
    if (!p)
        throw std::logic_error("DemoController on '" + self->gameObject()->name + "': " + field + " is not set");
    return p;
}
}  // namespace

void DemoController::OnCreate() { _transFloor = Require(_floorObject, this, "_floorObject")->transform(); }

// Hiding the guides goes through Guide, so all four must be set by now or the start fails with an
// exception.
void DemoController::OnStart() {
    HideSwipeGuideH();
    HideSwipeGuideV();
    ShowSizeGuide();
    CatFluidController* cat = Require(_fluidScript, this, "_fluidScript");
    cat->SelectCatParts(2);
    // The cat keeps its body and parts hidden until it is shown, and its reset goes back to
    // where it was last shown; without this the sandbox would have no cat to try out.
    cat->ShowFluid(Require(_catStartPoint, this, "_catStartPoint")->transform()->position());
}

// Works from the angle the transform holds, not from a stored tilt, so releasing a control leaves
// the floor where it is. From level, the limit is reached after about 40 steps (12 / 0.3).
void DemoController::UpdateMoveFloor() {
    if (_floorHMoveType == 0 && _floorVMoveType == 0) return;
    const engine::Vector3 e = _transFloor->localEulerAngles();
    float x = e.x;
    float z = e.z;
    if (_floorHMoveType == 1) {
        // Right is negative z. A tilt of -0.3 reads back as 359.7; one more step gives 359.4,
        // which Signed turns into -0.6. Without that, the limit test would see 359.4 and jump
        // straight to -12.
        z = Signed(z - MOVE_STEP);
        if (std::fabs(z) >= MOVE_LIMIT) z = -MOVE_LIMIT;
    } else if (_floorHMoveType == 2) {
        z = Signed(z + MOVE_STEP);
        if (std::fabs(z) >= MOVE_LIMIT) z = MOVE_LIMIT;
    }
    if (_floorVMoveType == 1) {
        x = Signed(x + MOVE_STEP);
        if (std::fabs(x) >= MOVE_LIMIT) x = MOVE_LIMIT;
    } else if (_floorVMoveType == 2) {
        x = Signed(x - MOVE_STEP);
        if (std::fabs(x) >= MOVE_LIMIT) x = -MOVE_LIMIT;
    }
    // An axis that is not held goes back as it was read, so x may be written as 359.7, the same
    // angle as -0.3. y is never changed.
    _transFloor->SetLocalEulerAngles({x, e.y, z});
}

// An axis holds one direction at a time, so a press replaces the opposite one if that was still
// set.
void DemoController::OnSwipeR() {
    _floorHMoveType = 1;
    ShowSwipeGuideH(1);
}

void DemoController::OnSwipeL() {
    _floorHMoveType = 2;
    ShowSwipeGuideH(2);
}

void DemoController::OnSwipeHRelease() {
    _floorHMoveType = 0;
    HideSwipeGuideH();
}

void DemoController::OnSwipeU() {
    _floorVMoveType = 1;
    ShowSwipeGuideV(1);
}

void DemoController::OnSwipeD() {
    _floorVMoveType = 2;
    ShowSwipeGuideV(2);
}

void DemoController::OnSwipeVRelease() {
    _floorVMoveType = 0;
    HideSwipeGuideV();
}

// Sets both guides of the axis, so changing direction without a release also hides the other one.
void DemoController::ShowSwipeGuideH(int type) {
    Guide(0).SetActive(type == 1);
    Guide(1).SetActive(type == 2);
}

void DemoController::ShowSwipeGuideV(int type) {
    Guide(2).SetActive(type == 1);
    Guide(3).SetActive(type == 2);
}

void DemoController::HideSwipeGuideH() {
    Guide(0).SetActive(false);
    Guide(1).SetActive(false);
}

void DemoController::HideSwipeGuideV() {
    Guide(2).SetActive(false);
    Guide(3).SetActive(false);
}

// The cast turns a negative index into a huge one, so the single size test catches both ends. It
// comes first, which keeps the null test inside the list.
engine::GameObject& DemoController::Guide(int index) const {
    const auto i = static_cast<size_t>(index);
    if (i >= _swipeGuideList.size() || !_swipeGuideList[i])
        throw std::out_of_range("DemoController on '" + gameObject()->name + "': _swipeGuideList[" +
                                std::to_string(index) + "] is " +
                                (i >= _swipeGuideList.size() ? "missing" : "not set") + " (four guides: right, left, up, down)");
    return *_swipeGuideList[i];
}

void DemoController::ChangeSize(bool isAdd) {
    // At the ends the number stays put: adding at 10 gives min(11, 10) = 10, and taking away at 1
    // gives max(0, 1) = 1.
    _sizeNum = isAdd ? std::min(_sizeNum + 1, 10) : std::max(_sizeNum - 1, 1);
    ShowSizeGuide();
}

void DemoController::ShowSizeGuide() {
    const Localization& texts = Localization::Get();
    std::string size = std::to_string(_sizeNum);
    // At either end the number is first wrapped in its own text, and the result then takes the
    // number's place in the general label.
    if (_sizeNum == 1) size = texts.Format("sandbox.size_min", {size});
    else if (_sizeNum == 10) size = texts.Format("sandbox.size_max", {size});
    Require(_textSize, this, "_textSize")->text = texts.Format("sandbox.size", {size});
}

// The held directions are not cleared, so a control still pressed tilts the level floor again from
// the next fixed step.
void DemoController::OnButtonReset() {
    Require(_fluidScript, this, "_fluidScript")->ResetStartPosition();
    _transFloor->SetLocalEulerAngles({0, 0, 0});
    _sizeNum = INIT_SIZE;
    ShowSizeGuide();
}

}  // namespace pourpaw
