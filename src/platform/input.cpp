/*
 * Answers the game's questions about input and screen size by looking them up in the state held by
 * Engine::Get(). Nothing is cached here, so a result changes as soon as that state does. Most
 * calls only read; SetGyroEnabled and UseKeyDown write back.
 */
#include "platform/input.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/engine.h"

namespace engine {

int Input::touchCount() { return static_cast<int>(Engine::Get().input().touches.size()); }

Touch Input::GetTouch(int index) {
    auto& t = Engine::Get().input().touches;
    // The check comes before the cast because a negative index would turn into a huge size_t.
    if (index < 0 || index >= static_cast<int>(t.size()))
        throw std::out_of_range("touch index " + std::to_string(index) + " out of range");
    return t[static_cast<size_t>(index)];
}

// Guards the three-element button arrays: any other number reads as not pressed instead of
// indexing past the end.
static bool ValidButton(int b) { return b >= 0 && b < 3; }

Vector2 Input::mousePosition() { return Engine::Get().input().mousePosition; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && Engine::Get().input().mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && Engine::Get().input().mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && Engine::Get().input().mouseUp[b]; }
Vector3 Input::gyroGravity() { return Engine::Get().input().gravity; }
bool Input::gyroEnabled() { return Engine::Get().input().gyroEnabled; }
void Input::SetGyroEnabled(bool enabled) { Engine::Get().input().gyroEnabled = enabled; }

bool Input::GetKeyDown(KeyCode key) {
    const auto& keys = Engine::Get().input().keysDown;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool Input::UseKeyDown(KeyCode key) {
    auto& keys = Engine::Get().input().keysDown;
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) return false;
    // Removes one entry only, so a key listed twice can be used twice.
    keys.erase(it);
    return true;
}

int Screen::width() { return Engine::Get().screen().width; }
int Screen::height() { return Engine::Get().screen().height; }
float Screen::dpi() { return Engine::Get().screen().dpi; }

}  // namespace engine
