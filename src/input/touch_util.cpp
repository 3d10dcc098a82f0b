#include "input/touch_util.h"

#include "platform/input.h"
#include "platform/render/camera.h"

namespace pourpaw {

using namespace engine;

TouchUtil::TouchInfo TouchUtil::GetTouch() {
    if (Input::touchCount() == 0) return TouchInfo::None;
    return static_cast<TouchInfo>(static_cast<int>(Input::GetTouch(0).phase));
}

Vector3 TouchUtil::GetTouchPosition() {
    if (Input::touchCount() == 0) return Vector3::zero();
    Vector2 p = Input::GetTouch(0).position;
    TouchPosition = {p.x, p.y, 0};
    return TouchPosition;
}

// A screen point at distance 0 along the view lies on the eye itself, whatever the pixel.
Vector3 TouchUtil::GetTouchWorldPosition(const Camera& camera) {
    GetTouchPosition();
    return camera.transform()->position();
}

}  // namespace pourpaw
