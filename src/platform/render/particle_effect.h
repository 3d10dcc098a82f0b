// A burst of small sprites at the object's position: Play() emits `count` particles that fly
// out, fall with `gravity`, shrink and fade over their life. The particles move on scaled game
// time. The renderer draws live particles; the effect keeps them in a buffer sized at Play.
// Confetti: a `palette` gives each particle one of its colours, `spin` turns the sprites,
// `drag` lets them flutter down, `aspect` makes them strips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

template <class T>
class TypeBuilder;

// Ring: out in the xz plane; Cone: up (+y); Crown: out and up at 45° (a splash).
enum class ParticleShape { Sphere = 0, Ring = 1, Cone = 2, Crown = 3 };

class ParticleEffect : public Component {
public:
    int count = 24;
    float lifetime = 0.8f;      // seconds
    float speed = 3;            // initial, units per second
    float speedJitter = 0.3f;   // fraction of speed varied per particle
    float size = 0.25f;         // world units at birth
    float endSize = 0;          // at the end of life
    Color color = Color::white();
    Color endColor{1, 1, 1, 0};
    Vector3 gravity{0, -4, 0};
    float radius = 0.1f;        // particles start this far out from the centre
    ParticleShape shape = ParticleShape::Sphere;
    std::string sprite;         // art name; empty: a soft round dot
    bool playOnStart = false;
    std::vector<Color> palette;  // when set, each particle takes one of these (endColor gives only the end alpha)
    float spin = 0;              // degrees per second, up to this either way; the sprite turns on screen
    float drag = 0;              // fraction of the velocity lost per second
    float aspect = 1;            // sprite height ÷ width
    bool keepPrevious = false;   // Play adds a burst to the live particles instead of replacing them

    struct Particle {
        Vector3 position;  // world
        Vector3 velocity;
        float age = 0;
        float life = 1;
        Color tint = Color::white();  // the start colour
        float angle = 0;              // degrees, on screen
        float spinRate = 0;           // degrees per second
    };

    // Emits a new burst (the previous one's particles are replaced unless keepPrevious).
    void Play();
    void Stop();  // clears every particle
    bool isPlaying() const { return _alive > 0; }
    int aliveCount() const { return _alive; }
    std::uint32_t playCount() const { return _plays; }
    const std::vector<Particle>& particles() const { return _particles; }  // first aliveCount() live

    // What a particle looks like at its age (size and colour over its life).
    float SizeAt(const Particle& p) const;
    Color ColorAt(const Particle& p) const;

    // Moves the particles on by dt seconds (the engine calls this every frame).
    void Advance(float dt);

    static void Describe(TypeBuilder<ParticleEffect>& t);

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    std::vector<Particle> _particles;
    int _alive = 0;
    std::uint32_t _plays = 0;
};

}  // namespace engine
