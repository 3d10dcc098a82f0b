// A held control for the sandbox: watches the Button on its object and raises onPress when
// a finger goes down on it and onRelease when that finger lets go (wherever it is then), so
// that scene content can bind "while held" operations such as the floor's direction controls.
#pragma once

#include "platform/component.h"
#include "platform/event.h"

namespace engine {
class Button;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class HoldButton : public engine::Component {
public:
    engine::Event onPress;
    engine::Event onRelease;

    bool held() const { return _held; }

    static void Describe(engine::TypeBuilder<HoldButton>& t);

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    engine::Button* _button = nullptr;
    bool _held = false;
};

}  // namespace pourpaw
