/*
 * Simulates bursts of sprites in world space. Play() fills a buffer with new particles, Advance()
 * ages and moves them from OnUpdate, and SizeAt and ColorAt derive the look from a particle's age.
 * The first _alive entries of the buffer are the live ones, a rule that Play, Stop and Advance all
 * keep.
 */
#include "platform/render/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleEffect)

void ParticleEffect::Describe(TypeBuilder<ParticleEffect>& t) {
    t.Field("count", &ParticleEffect::count)
        .Field("lifetime", &ParticleEffect::lifetime)
        .Field("speed", &ParticleEffect::speed)
        .Field("speedJitter", &ParticleEffect::speedJitter)
        .Field("size", &ParticleEffect::size)
        .Field("endSize", &ParticleEffect::endSize)
        .Field("color", &ParticleEffect::color)
        .Field("endColor", &ParticleEffect::endColor)
        .Field("gravity", &ParticleEffect::gravity)
        .Field("radius", &ParticleEffect::radius)
        .Field("shape", &ParticleEffect::shape)
        .Field("sprite", &ParticleEffect::sprite)
        .Field("playOnStart", &ParticleEffect::playOnStart)
        .Field("palette", &ParticleEffect::palette)
        .Field("spin", &ParticleEffect::spin)
        .Field("drag", &ParticleEffect::drag)
        .Field("aspect", &ParticleEffect::aspect)
        .Field("keepPrevious", &ParticleEffect::keepPrevious);
}

namespace {
// The effect's own generator, so that playing effects never shifts the game's random
// sequence (headless runs stay the same whether or not anything is drawn).
float Hash01(std::uint32_t a, std::uint32_t b) {
    // The same pair gives the same number, so the draws depend on the play number, the particle's
    // index and k alone. Both 0 and 1 can come out.
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}
}  // namespace

void ParticleEffect::Play() {
    int n = count < 0 ? 0 : count;
    ++_plays;
    // A kept burst lives on beside the new one; the buffer holds at most four bursts.
    int first = keepPrevious ? std::min(_alive, 3 * n) : 0;
    // With count 24 and 80 alive, 72 are kept and 24 added, 96 in all. Reused slots hold old
    // values, so the loop below sets every field of a new particle.
    _particles.resize(static_cast<size_t>(first + n));
    Vector3 centre = transform()->position();
    Quaternion rot = transform()->rotation();
    for (int i = 0; i < n; ++i) {
        auto r = [&](std::uint32_t k) { return Hash01(_plays * 7919u + static_cast<std::uint32_t>(i), k); };
        Vector3 dir;
        switch (shape) {
            case ParticleShape::Ring: {
                // Each particle gets its own slice, 15° for 24 of them, and strays over at most
                // half of it, so the ring stays evenly filled.
                float a = (static_cast<float>(i) + r(1) * 0.5f) / static_cast<float>(n) * 2 * Mathf::PI;
                dir = {Mathf::Cos(a), 0, Mathf::Sin(a)};
                break;
            }
            case ParticleShape::Crown: {
                float a = (static_cast<float>(i) + r(1) * 0.5f) / static_cast<float>(n) * 2 * Mathf::PI;
                // An upward part of 0.7 to 1.3 against 1 outward gives about 35° to 52° above the
                // plane.
                dir = Vector3(Mathf::Cos(a), 0.7f + 0.6f * r(2), Mathf::Sin(a)).normalized();
                break;
            }
            case ParticleShape::Cone: {
                float a = r(1) * 2 * Mathf::PI, spread = r(2) * 0.5f;
                dir = Vector3(Mathf::Cos(a) * spread, 1, Mathf::Sin(a) * spread).normalized();
                break;
            }
            case ParticleShape::Sphere:
            default: {
                // An even draw of the height z covers the sphere evenly, since bands of equal
                // height have equal area; max keeps rounding from handing sqrt a negative.
                float z = r(1) * 2 - 1, a = r(2) * 2 * Mathf::PI, s = std::sqrt(std::max(0.0f, 1 - z * z));
                dir = {s * Mathf::Cos(a), z, s * Mathf::Sin(a)};
                break;
            }
        }
        dir = rot * dir;
        Particle& p = _particles[static_cast<size_t>(first + i)];
        p.position = centre + dir * radius;
        p.velocity = dir * (speed * (1 + speedJitter * (r(3) * 2 - 1)));
        p.age = 0;
        // Lifetime 0.8 gives 0.64 to 0.96 s; the floor keeps age / life from dividing by zero.
        p.life = std::max(1e-3f, lifetime * (0.8f + 0.4f * r(4)));
        // A draw of exactly 1 would index one past the palette, hence the min.
        p.tint = palette.empty() ? color
                                 : palette[std::min(palette.size() - 1, static_cast<size_t>(r(5) * static_cast<float>(palette.size())))];
        p.angle = r(6) * 360;
        p.spinRate = spin * (r(7) * 2 - 1);
    }
    _alive = first + n;
}

void ParticleEffect::Stop() { _alive = 0; }

void ParticleEffect::Advance(float dt) {
    if (_alive == 0 || dt <= 0) return;
    // Dead particles swap to the end; the live ones stay packed at the front.
    for (int i = 0; i < _alive;) {
        Particle& p = _particles[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.life) {
            std::swap(p, _particles[static_cast<size_t>(--_alive)]);
            // i stays put, because the particle swapped in has not been moved yet this frame.
            continue;
        }
        p.velocity += gravity * dt;
        // Drag 2 at dt 0.1 leaves 0.8 of the velocity; the floor at 0 stops a long frame from
        // reversing it.
        if (drag > 0) p.velocity *= std::max(0.0f, 1 - drag * dt);
        p.position += p.velocity * dt;
        p.angle += p.spinRate * dt;
        ++i;
    }
}

// Reads the effect's current sizes, so changing them alters live particles too, while a particle's
// tint is fixed at birth.
float ParticleEffect::SizeAt(const Particle& p) const {
    return Mathf::Lerp(size, endSize, Mathf::Clamp01(p.age / p.life));
}

Color ParticleEffect::ColorAt(const Particle& p) const {
    float t = Mathf::Clamp01(p.age / p.life);
    // A palette colour keeps its hue and fades to the end alpha.
    Color end = palette.empty() ? endColor : Color{p.tint.r, p.tint.g, p.tint.b, endColor.a};
    return {Mathf::Lerp(p.tint.r, end.r, t), Mathf::Lerp(p.tint.g, end.g, t), Mathf::Lerp(p.tint.b, end.b, t),
            Mathf::Lerp(p.tint.a, end.a, t)};
}

void ParticleEffect::OnStart() {
    if (playOnStart) Play();
}

void ParticleEffect::OnUpdate() { Advance(Time::deltaTime()); }

}  // namespace engine
