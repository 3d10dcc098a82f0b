// Shows a group of the game screen only while the floors can be tilted: the swipe guides and
// the tilt gauge say something about tilting, and in the opening, a fall, the pan, the serve,
// the result and the way back to the next stage (tilting off) they would only stand in the
// way. It fades its own CanvasGroup out (and lets taps through) rather than switching the
// objects off, so the parts keep their own active flags: a swipe held through a fall still
// has its guide switched on by the floor controller and shows it again once tilting is back.
#pragma once

#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class FloorController;

class ShownWhileTilting : public engine::Component {
public:
    FloorController* _floorScript = nullptr;

    static void Describe(engine::TypeBuilder<ShownWhileTilting>& t);

protected:
    void OnEnable() override { Apply(); }
    void OnUpdate() override { Apply(); }

private:
    void Apply();
};

}  // namespace pourpaw
