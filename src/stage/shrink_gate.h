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
    // The gap as a share of the body's width (measured on the fluid solver, pressed in at
    // 12°): at PASS_SHARE or more the body squeezes through in about 3 s; at STOP_SHARE or
    // less it stays, but for a few particles, however long it is pressed.
    static constexpr float PASS_SHARE = 0.8f;
    static constexpr float STOP_SHARE = 0.6f;

    float opening = 0.7f;    // world units between the posts' inner faces
    float passScale = 0.7f;  // the largest cat size (solver scale) that passes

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
