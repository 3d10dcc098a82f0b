#include "app/gl/desktop_input.h"

#include <algorithm>
#include <cmath>

namespace pourpaw::gl {

using namespace engine;

void DesktopInput::UpdatePointer(InputState& in, const RawPointer& raw) {
    // Presses that were over before this frame: all of them, or all but the one still held.
    const int quick = raw.presses - (raw.held ? 1 : 0);
    if (quick > 0) _queuedTaps = std::min(kMaxQueuedTaps, _queuedTaps + quick);
    bool held = raw.held;
    if (_quickTap) {
        held = false;  // the quick tap lasted one frame
    } else if (!held && !_wasHeld && _queuedTaps > 0) {
        held = true;  // a quick tap begins
        --_queuedTaps;
    }

    for (int b = 0; b < 3; ++b) in.mouseDown[b] = in.mouseUp[b] = false;
    in.mouseDown[0] = held && !_wasHeld;
    in.mouseUp[0] = !held && _wasHeld;
    in.mouseHeld[0] = held;
    in.mousePosition = raw.position;
    in.touches.clear();
    if (held || _wasHeld) {
        Touch t;
        t.fingerId = 0;
        t.position = raw.position;
        t.deltaPosition = _wasHeld ? raw.position - _last : Vector2::zero();
        if (!_wasHeld) t.phase = TouchPhase::Began;
        else if (!held) t.phase = TouchPhase::Ended;
        else if (t.deltaPosition.x != 0 || t.deltaPosition.y != 0) t.phase = TouchPhase::Moved;
        else t.phase = TouchPhase::Stationary;
        in.touches.push_back(t);
    }
    _quickTap = held && !raw.held;
    _wasHeld = held;
    _last = raw.position;
}

void DesktopInput::UpdateTilt(InputState& in, float tiltX, float tiltY, float dt) {
    Vector2 target{Mathf::Clamp(tiltX, -1.0f, 1.0f), Mathf::Clamp(tiltY, -1.0f, 1.0f)};
    float k = 1 - Mathf::Exp(-kTiltRate * (dt > 0 ? dt : 0));
    _tilt = _tilt + (target - _tilt) * k;
    if ((target - _tilt).sqrMagnitude() < 1e-8f) _tilt = target;
    float gx = _tilt.x * kMaxTilt, gy = _tilt.y * kMaxTilt;
    // Unit length: the rest of gravity goes into the screen (the device lies face up).
    in.gravity = {gx, gy, -std::sqrt(std::max(0.0f, 1 - gx * gx - gy * gy))};
}

}  // namespace pourpaw::gl
