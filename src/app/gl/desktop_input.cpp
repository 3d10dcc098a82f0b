#include "app/gl/desktop_input.h"

#include <cmath>

namespace pourpaw::gl {

using namespace engine;

void DesktopInput::UpdatePointer(InputState& in, const RawPointer& raw) {
    for (int b = 0; b < 3; ++b) in.mouseDown[b] = in.mouseUp[b] = false;
    in.mouseDown[0] = raw.held && !_wasHeld;
    in.mouseUp[0] = !raw.held && _wasHeld;
    in.mouseHeld[0] = raw.held;
    in.mousePosition = raw.position;
    in.touches.clear();
    if (raw.held || _wasHeld) {
        Touch t;
        t.fingerId = 0;
        t.position = raw.position;
        t.deltaPosition = _wasHeld ? raw.position - _last : Vector2::zero();
        if (!_wasHeld) t.phase = TouchPhase::Began;
        else if (!raw.held) t.phase = TouchPhase::Ended;
        else if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
        in.touches.push_back(t);
    }
    _wasHeld = raw.held;
    _last = raw.position;
}

void DesktopInput::UpdateTilt(InputState& in, float tiltX, float tiltY, float dt) {
    Vector2 target{Mathf::Clamp(tiltX, -1.0f, 1.0f), Mathf::Clamp(tiltY, -1.0f, 1.0f)};
    float k = 1 - std::exp(-kTiltRate * (dt > 0 ? dt : 0));
    _tilt = _tilt + (target - _tilt) * k;
    if ((target - _tilt).sqrMagnitude() < 1e-8f) _tilt = target;
    float gx = _tilt.x * kMaxTilt, gy = _tilt.y * kMaxTilt;
    // Unit length: the rest of gravity goes into the screen (the device lies face up).
    in.gravity = {gx, gy, -std::sqrt(std::max(0.0f, 1 - gx * gx - gy * gy))};
}

}  // namespace pourpaw::gl
