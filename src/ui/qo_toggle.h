// An on/off switch made of two stacked buttons: the visible one flips the state, swaps the
// buttons and fires the matching event.
#pragma once

#include "platform/component.h"
#include "platform/event.h"

namespace engine {
class Button;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class QoToggle : public engine::Component {
  public:
    engine::Button* buttonOn = nullptr;   // shown while on; its click is bound to OnButtonClickOn
    engine::Button* buttonOff = nullptr;  // shown while off; its click is bound to OnButtonClickOff
    bool isOn = false;
    engine::Event onToggleOn;
    engine::Event onToggleOff;

    void ShowReplace(bool on);
    void OnButtonClickOn();   // on → off, fires onToggleOff
    void OnButtonClickOff();  // off → on, fires onToggleOn

    static void Describe(engine::TypeBuilder<QoToggle>& t);

  protected:
    void OnCreate() override;
};

}  // namespace pourpaw
