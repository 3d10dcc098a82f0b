// Keeps a centred card inside its parent's rectangle on any screen: when the card (plus a small
// margin) is wider or taller than the parent, its local scale shrinks it, and with it every
// button and text on it, until it fits; it is never grown. The canvas is laid out once for the
// screen the scene started on, so a window resized later, or a square one, can leave a card
// taller than the screen; this follows every frame, also while the game is paused.
#pragma once

#include "platform/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class ShrinkToFit : public engine::Component {
public:
    float margin = 0.02f;  // kept free on each side, as a share of the parent's shorter side

    // The scale that fits the card in its parent now (1 when it fits as it is).
    float FittingScale() const;

    static void Describe(engine::TypeBuilder<ShrinkToFit>& t);

protected:
    void OnEnable() override { Fit(); }
    void OnUpdate() override { Fit(); }
    bool UpdatesWhilePaused() const override { return true; }

private:
    void Fit();
};

}  // namespace pourpaw
