// The pan sizzles: while the cat is on the frying pan, puffs of steam rise from it, a few at
// first and fewer as the pan rolls on. It only watches the hub's "on the pan" flag; the
// sequence's timing is the hub's. Runs on the game clock, so the steam holds while paused.
#pragma once

#include "platform/component.h"

namespace engine {
class ParticleEffect;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class GameController;

class PanSizzle : public engine::Component {
public:
    GameController* _gcScript = nullptr;
    engine::ParticleEffect* _steam = nullptr;  // one puff per Play (keepPrevious, so puffs overlap)
    int puffs = 5;                             // puffs after the cat lands on the pan
    float interval = 0.3f;                     // seconds between the first two; each later gap is longer

    static void Describe(engine::TypeBuilder<PanSizzle>& t);
    int puffed() const { return _puffed; }

protected:
    void OnUpdate() override;

private:
    bool _wasOnPan = false;
    int _left = 0;        // puffs still to come
    float _wait = 0;      // seconds to the next one
    float _gap = 0;
    int _puffed = 0;
};

}  // namespace pourpaw
