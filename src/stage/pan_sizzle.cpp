/*
 * Watches for the moment the flag turns on, then plays a counted run of puffs with growing gaps.
 */
#include "stage/pan_sizzle.h"

#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/render/particle_effect.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(PanSizzle)

void PanSizzle::Describe(TypeBuilder<PanSizzle>& t) {
    t.Field("_gcScript", &PanSizzle::_gcScript)
        .Field("_steam", &PanSizzle::_steam)
        .Field("puffs", &PanSizzle::puffs)
        .Field("interval", &PanSizzle::interval);
}

void PanSizzle::OnUpdate() {
    if (!_gcScript || !_steam) return;
    const bool onPan = _gcScript->isOnFlyingPan;
    // Only the change from off to on refills the count, so a run that has ended stays ended until
    // the cat lands again.
    if (onPan && !_wasOnPan) {
        _left = puffs;
        _wait = 0;
        _gap = interval;
    }
    _wasOnPan = onPan;
    if (!onPan) _left = 0;
    if (_left <= 0) return;
    _wait -= Time::deltaTime();
    if (_wait > 0) return;
    _steam->Play();
    ++_puffed;
    --_left;
    _wait = _gap;
    // With the defaults, puffs come at about 0, 0.3, 0.72, 1.31 and 2.13 s.
    _gap *= 1.4f;  // the sizzle dies down
}

}  // namespace pourpaw
