// A narrow gate that only a shrunk cat passes: two solid blue posts with the shrink sign,
// `opening` apart across the gate's local x axis. The liquid body holds its round shape well
// enough that a gap narrower than it stops it, so the gap is sized between the body at full
// size and at `passScale` (the content check holds it there, from the scene's own cat). The
// gate lays its posts out from `opening` when it is created, so content sets one number.
#pragma once

#include "platform/component.h"

namespace engine {
class GameObject;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class ShrinkGate : public engine::Component {
  public:
    // The gap as a share of the body's width, measured on the fluid solver with the body
    // pressed in at 10° to 15°, on the gap's middle or 0.3 off it: at PASS_SHARE or more it
    // squeezes through in 3 to 6 s; at STOP_SHARE or less its middle stays behind however hard
    // it is pressed (a third of it may ooze through at 15°).
    static constexpr float PASS_SHARE = 0.9f;
    static constexpr float STOP_SHARE = 0.55f;

    float opening = 0.65f;   // world units between the posts' inner faces
    float passScale = 0.6f;  // the largest cat size (solver scale) that passes

    engine::GameObject* postLeft() const { return _postLeft; }
    engine::GameObject* postRight() const { return _postRight; }

    static void Describe(engine::TypeBuilder<ShrinkGate>& t);

  protected:
    void OnCreate() override;

  private:
    engine::GameObject* _postLeft = nullptr;
    engine::GameObject* _postRight = nullptr;
};

}  // namespace pourpaw
