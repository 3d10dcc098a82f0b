#include "cat/cat_juice.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/render/fluid_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/transform.h"
#include "platform/type_registry.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(CatJuice)

void CatJuice::Describe(TypeBuilder<CatJuice>& t) {
    t.Field("_actor", &CatJuice::_actor)
        .Field("_splash", &CatJuice::_splash)
        .Field("_growEffect", &CatJuice::_growEffect)
        .Field("_shrinkEffect", &CatJuice::_shrinkEffect)
        .Field("landSpeed", &CatJuice::landSpeed)
        .Field("squash", &CatJuice::squash)
        .Field("wobble", &CatJuice::wobble);
}

namespace {
constexpr float kSquashHz = 2.4f, kSquashDamping = 5.5f;  // a quick, soft bounce back
constexpr float kWobbleHz = 3.2f, kWobbleDamping = 3.5f;  // a jelly that rings a little longer
constexpr float kEffectSeconds = 1.4f;                    // both have died down by then

float DampedCos(float t, float amplitude, float hz, float damping) {
    if (t < 0 || t > kEffectSeconds) return 0;
    return amplitude * std::exp(-damping * t) * std::cos(2 * Mathf::PI * hz * t);
}
float DampedSin(float t, float amplitude, float hz, float damping) {
    if (t < 0 || t > kEffectSeconds) return 0;
    return amplitude * std::exp(-damping * t) * std::sin(2 * Mathf::PI * hz * t);
}
}  // namespace

Vector3 CatJuice::ShapeScale(float squashTime, float squashAmount, float wobbleTime, float wobbleAmount) {
    // The landing starts fully flattened; the wobble starts from the body's shape and swings.
    const float flat = DampedCos(squashTime, squashAmount, kSquashHz, kSquashDamping);
    const float tall = DampedSin(wobbleTime, wobbleAmount, kWobbleHz, kWobbleDamping);
    const float y = std::max(0.4f, 1 - flat + tall);
    const float side = 1 / std::sqrt(y);  // the volume stays
    return {side, y, side};
}

void CatJuice::OnStart() {
    if (_splash) {
        _splashRadius = _splash->radius;
        _splashSize = _splash->size;
        _splashSpeed = _splash->speed;
    }
    if (_growEffect) _growPlays = _growEffect->playCount();
    if (_shrinkEffect) _shrinkPlays = _shrinkEffect->playCount();
}

void CatJuice::OnUpdate() {
    if (!_actor) return;
    FluidSolver* solver = _actor->GetSolver();
    auto* look = _actor->GetComponent<FluidRenderer>();
    if (!solver || !look) return;

    // One pass: the body's mean place and velocity, its lowest point and its width (solver space).
    const auto positions = solver->positions();
    const auto velocities = solver->velocities();
    Vector3 sum, vel;
    float lowest = 1e30f, x0 = 1e30f, x1 = -1e30f, z0 = 1e30f, z1 = -1e30f;
    int n = 0;
    for (int index : _actor->solverIndices()) {
        if (index < 0 || index >= solver->particleCount() || !solver->IsParticleActive(index)) continue;
        const Vector4& p = positions[static_cast<size_t>(index)];
        const Vector4& v = velocities[static_cast<size_t>(index)];
        sum += Vector3(p.x, p.y, p.z);
        vel += Vector3(v.x, v.y, v.z);
        lowest = std::min(lowest, p.y);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        ++n;
    }
    const float dt = Time::deltaTime();
    if (_squashTime >= 0) _squashTime = _squashTime + dt > kEffectSeconds ? -1 : _squashTime + dt;
    if (_wobbleTime >= 0) _wobbleTime = _wobbleTime + dt > kEffectSeconds ? -1 : _wobbleTime + dt;
    if (n == 0) {
        look->shapeScale = {1, 1, 1};
        return;
    }
    const float scale = solver->Scale();
    const Vector3 origin = solver->Origin();
    const Vector3 centre = origin + sum * (scale / static_cast<float>(n));
    const Vector3 bottom{centre.x, origin.y + lowest * scale, centre.z};

    // A landing: the body fell fast and has all but stopped falling. A hidden body (between
    // stages, re-formed elsewhere) only keeps its speed up to date.
    const float down = -vel.y * scale / static_cast<float>(n);
    if (down > _fallSpeed) {
        _fallSpeed = down;
    } else if (down < _fallSpeed * 0.35f) {
        const float halfWidth = 0.25f * (x1 - x0 + z1 - z0) * scale;
        if (_fallSpeed >= landSpeed && look->enabled()) Land(bottom, halfWidth, _fallSpeed, scale);
        _fallSpeed = std::max(0.0f, down);
    }

    // A size change: its effect's burst starts the wobble, outward on a grow, inward on a shrink.
    if (_growEffect && _growEffect->playCount() != _growPlays) {
        _growPlays = _growEffect->playCount();
        _wobbleTime = 0;
        _wobbleAmount = wobble;
    }
    if (_shrinkEffect && _shrinkEffect->playCount() != _shrinkPlays) {
        _shrinkPlays = _shrinkEffect->playCount();
        _wobbleTime = 0;
        _wobbleAmount = -wobble;
    }

    look->shapeScale = ShapeScale(_squashTime, _squashAmount, _wobbleTime, _wobbleAmount);
    look->shapePivot = bottom;
}

void CatJuice::Land(Vector3 bottom, float halfWidth, float fallSpeed, float scale) {
    ++_landings;
    // Harder landings flatten more, up to `squash` at three times the landing speed.
    const float hardness = std::clamp((fallSpeed - landSpeed) / (2 * landSpeed), 0.0f, 1.0f);
    _squashTime = 0;
    _squashAmount = squash * (0.35f + 0.65f * hardness);
    if (!_splash) return;
    auto* look = _actor->GetComponent<FluidRenderer>();
    // Drops of the coat, lit a little towards the rim colour so they read against the body.
    const Color c = look->color, rim = look->rimColor;
    _splash->color = {Mathf::Lerp(c.r, rim.r, 0.35f), Mathf::Lerp(c.g, rim.g, 0.35f), Mathf::Lerp(c.b, rim.b, 0.35f), 1};
    _splash->endColor = {_splash->color.r, _splash->color.g, _splash->color.b, 0};
    // The drops leave from round the body's foot, a little inside its edge.
    _splash->radius = _splashRadius * scale + 0.8f * halfWidth;
    _splash->size = _splashSize * scale;
    _splash->speed = _splashSpeed * std::sqrt(scale) * (0.7f + 0.6f * hardness);
    _splash->transform()->SetPosition(bottom + Vector3(0, 0.05f * scale, 0));
    _splash->Play();
}

}  // namespace pourpaw
