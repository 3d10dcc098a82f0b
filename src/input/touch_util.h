// The primary touch as the game reads it: a phase and a screen position. On desktop the
// window back end already turns the mouse into the primary touch.
#pragma once

#include "platform/math.h"

namespace engine {
class Camera;
}

namespace pourpaw {

class TouchUtil {
  public:
    // The phase of the primary touch; 0 to 4 are the engine's own touch phase numbers.
    enum class TouchInfo : int {
        None = 99,
        Began = 0,
        Moved = 1,
        Stationary = 2,
        Ended = 3,
        Canceled = 4,
    };

    static inline engine::Vector3 TouchPosition;  // last position read from a touch (pixels)

    static TouchInfo GetTouch();
    static engine::Vector3 GetTouchPosition();
    // The world point the camera maps to the touch's screen point (distance 0).
    static engine::Vector3 GetTouchWorldPosition(const engine::Camera& camera);
};

}  // namespace pourpaw
