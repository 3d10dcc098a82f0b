/*
 * Holds an on/off state and shows the button that belongs to it. A click handler acts only if the
 * state fits, then changes the state, swaps the buttons and fires the event, in that order.
 */
#include "ui/qo_toggle.h"

#include "game/scene_content.h"
#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(QoToggle)

void QoToggle::Describe(TypeBuilder<QoToggle>& t) {
    t.Required("buttonOn", &QoToggle::buttonOn)
        .Required("buttonOff", &QoToggle::buttonOff)
        .Field("isOn", &QoToggle::isOn)
        .Field("onToggleOn", &QoToggle::onToggleOn)
        .Field("onToggleOff", &QoToggle::onToggleOff);
    t.Method("OnButtonClickOn", &QoToggle::OnButtonClickOn)
        .Method("OnButtonClickOff", &QoToggle::OnButtonClickOff);
}

void QoToggle::OnCreate() {
    // Both references are checked before ShowReplace, which uses them without a null test.
    SceneContent::Require(this, buttonOn, "buttonOn");
    SceneContent::Require(this, buttonOff, "buttonOff");
    // Shows the state set in the scene without firing an event.
    ShowReplace(isOn);
}

void QoToggle::ShowReplace(bool on) {
    buttonOn->gameObject()->SetActive(on);
    buttonOff->gameObject()->SetActive(!on);
}

// The state and the visible button change before the event fires, so listeners see the new state.
void QoToggle::OnButtonClickOn() {
    // A repeated click finds the state already changed and fires nothing.
    if (!isOn) return;
    isOn = false;
    ShowReplace(false);
    onToggleOff.Invoke();
}

void QoToggle::OnButtonClickOff() {
    if (isOn) return;
    isOn = true;
    ShowReplace(true);
    onToggleOn.Invoke();
}

}  // namespace pourpaw
