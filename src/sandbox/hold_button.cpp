/*
 * Turns the polled state of a Button into events by comparing it with _held on every update and
 * raising one event per change.
 */
#include "sandbox/hold_button.h"

#include <stdexcept>

#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(HoldButton)

void HoldButton::Describe(engine::TypeBuilder<HoldButton>& t) {
    t.Field("onPress", &HoldButton::onPress).Field("onRelease", &HoldButton::onRelease);
}

void HoldButton::OnCreate() {
    _button = GetComponent<engine::Button>();
    if (!_button)
        throw std::logic_error("HoldButton on '" + gameObject()->name + "': the object has no Button");
}

void HoldButton::OnUpdate() {
    if (!_button) return;
    // A button that stops being interactable while pressed counts as released, so onRelease still
    // follows onPress.
    const bool pressed = _button->pressed() && _button->interactable;
    if (pressed == _held) return;
    // Stored before the event, so handlers see the new state in held().
    _held = pressed;
    (_held ? onPress : onRelease).Invoke();
}

}  // namespace pourpaw
