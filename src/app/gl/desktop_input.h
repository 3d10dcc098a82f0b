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
    int presses = 0;           // button presses since the last frame (a click can start and end between two)
};

class DesktopInput {
public:
    static constexpr float kMaxTilt = 0.35f;   // gravity component at full tilt (about 20°)
    static constexpr float kTiltRate = 3.0f;   // how fast the reading follows the stick, per second

    // Writes touches and mouse state for this frame. A click pressed and released between two
    // frames still reaches the game as a touch: Began in one frame, Ended in the next (later
    // quick clicks queue behind it), so buttons see every tap.
    void UpdatePointer(engine::InputState& in, const RawPointer& raw);
    // tiltX, tiltY in −1 … 1 (right, up); 0 levels the device.
    void UpdateTilt(engine::InputState& in, float tiltX, float tiltY, float dt);

private:
    static constexpr int kMaxQueuedTaps = 8;
    bool _wasHeld = false;  // the touch of the last frame has not ended (a real or a quick tap)
    bool _quickTap = false; // that touch is a quick tap, to be ended this frame
    int _queuedTaps = 0;
    engine::Vector2 _last;
    engine::Vector2 _tilt;
};

}  // namespace pourpaw::gl
