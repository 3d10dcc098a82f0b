// Desktop input turned into the engine's: the left mouse button is the primary touch, and
// the arrow keys or a gamepad's left stick tilt the device's gravity vector. Pure logic:
// the window back end feeds it raw readings each frame.
#pragma once

#include "platform/input.h"
#include "platform/math.h"

namespace pourpaw::gl {

struct RawPointer {
    bool held = false;
    engine::Vector2 position;  // pixels, origin bottom-left
};

class DesktopInput {
public:
    static constexpr float kMaxTilt = 0.35f;   // gravity component at full tilt (about 20°)
    static constexpr float kTiltRate = 3.0f;   // how fast the reading follows the stick, per second

    // Writes touches and mouse state for this frame.
    void UpdatePointer(engine::InputState& in, const RawPointer& raw);
    // tiltX, tiltY in −1 … 1 (right, up); 0 levels the device.
    void UpdateTilt(engine::InputState& in, float tiltX, float tiltY, float dt);

private:
    bool _wasHeld = false;
    engine::Vector2 _last;
    engine::Vector2 _tilt;
};

}  // namespace pourpaw::gl
