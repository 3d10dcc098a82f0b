// Small effects that make the liquid cat's moments felt, on the drawn body only: a splash of
// drops and a squash when the body lands from a fall (the start, a drain to the next floor, the
// pan, a fall off the stage), and a jelly wobble when it grows or shrinks. It reads the body's
// particles and the size-change effects' bursts; it never moves a particle, so the simulation,
// the game flow and the log are the same with or without it. Runs on the game clock: the
// effects hold while the game is paused.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class FluidActor;
class ParticleEffect;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatJuice : public engine::Component {
public:
    engine::FluidActor* _actor = nullptr;           // the cat's body; its FluidRenderer is stretched
    engine::ParticleEffect* _splash = nullptr;      // drops thrown up where the body lands
    engine::ParticleEffect* _growEffect = nullptr;  // a new burst of either starts a wobble
    engine::ParticleEffect* _shrinkEffect = nullptr;
    float landSpeed = 4;    // world units per second of fall that count as a landing
    float squash = 0.32f;   // how far the hardest landing flattens the body (fraction of its height)
    float wobble = 0.2f;    // how far a size change stretches it

    static void Describe(engine::TypeBuilder<CatJuice>& t);

    // The body's look-only stretch `t` seconds after a landing of amplitude `squashAmount`
    // and a size change of amplitude `wobbleAmount` (negative times: none): y and the two
    // horizontal axes move against each other, so the body keeps about its volume.
    static engine::Vector3 ShapeScale(float squashTime, float squashAmount, float wobbleTime, float wobbleAmount);

    int landings() const { return _landings; }  // splashes so far

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Land(engine::Vector3 bottom, float halfWidth, float fallSpeed, float scale);

    float _fallSpeed = 0;       // fastest downward speed since the body last came to rest
    float _squashTime = -1;     // seconds since the landing (negative: none running)
    float _squashAmount = 0;
    float _wobbleTime = -1;
    float _wobbleAmount = 0;
    std::uint32_t _growPlays = 0, _shrinkPlays = 0;
    float _splashRadius = 0, _splashSize = 0, _splashSpeed = 0;  // the splash at the cat's scale 1 (radius: beyond the body's edge)
    int _landings = 0;
};

}  // namespace pourpaw
