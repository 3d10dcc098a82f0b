// Input as the game reads it: touches, the mouse, the device's gravity vector, the screen.
// A back end (window, headless, tests) writes InputState before each frame.
#pragma once

#include <vector>

#include "platform/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, origin bottom-left
    Vector2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

// The keys the game reads (a desktop keyboard; phones have none).
enum class KeyCode { Escape, P };

struct InputState {
    std::vector<Touch> touches;
    Vector2 mousePosition;
    bool mouseHeld[3] = {false, false, false};
    bool mouseDown[3] = {false, false, false};  // pressed this frame
    bool mouseUp[3] = {false, false, false};    // released this frame
    // The gravity direction as the device's motion sensor reports it, in device axes
    // (x right, y up the screen, z out of the screen towards the viewer is negative):
    // a device lying flat face up reads (0, 0, -1); held upright, (0, -1, 0).
    Vector3 gravity{0, 0, -1};
    bool gyroEnabled = false;
    // Keys pressed since the last frame; the back end clears them after the frame. A key the
    // game used is taken out, so the back end can act on the ones nobody wanted.
    std::vector<KeyCode> keysDown;
    // The focus changes since the last frame, in order (false: the window or page lost the
    // player, true: back): Engine::SetFocused notes them, the engine clears them once the
    // frame's filter (the replay recorder) has read them.
    std::vector<bool> focusChanges;
};

struct ScreenState {
    int width = 750;
    int height = 1334;
    float dpi = 326;
};

// Static readers of the current engine's input.
namespace Input {
int touchCount();
Touch GetTouch(int index);  // throws std::out_of_range
Vector2 mousePosition();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
Vector3 gyroGravity();
bool gyroEnabled();
void SetGyroEnabled(bool enabled);
bool GetKeyDown(KeyCode key);
// Like GetKeyDown, and takes the press out so that nothing else acts on it.
bool UseKeyDown(KeyCode key);
}  // namespace Input

namespace Screen {
int width();
int height();
float dpi();
}  // namespace Screen

}  // namespace engine
