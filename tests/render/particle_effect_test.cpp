/*
 * Plays particle bursts in small scenes and checks the particles themselves, with no drawing
 * involved. Play creates a burst at once, stepping the world ages and moves it, and size and
 * colour are worked out from a particle's age on request. A burst replaces the one before unless
 * the effect is set to keep earlier ones.
 */
#include "platform/render/particle_effect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_world.h"

namespace {

using engine::ParticleEffect;
using engine::Vector3;

// No jitter and no gravity, so speeds and distances can be worked out exactly. The object is away
// from the origin, which shows that particle positions are in world space.
constexpr const char* kScene = R"({"objects": [
    {"name": "Fx", "position": [1, 2, 3], "components": {"ParticleEffect": {
        "count": 16, "lifetime": 0.5, "speed": 2, "speedJitter": 0, "radius": 0.1,
        "gravity": [0, 0, 0], "shape": 1, "size": 0.4, "endSize": 0,
        "color": [1, 0, 0, 1], "endColor": [0, 0, 1, 0]}}}]})";

TEST(ParticleEffect, PlayBurstsAtTheObjectAndTheParticlesDieAfterTheirLife) {
    pourpaw::test::TestWorld w;
    w.LoadText(kScene);
    auto* fx = w.Get<ParticleEffect>("/Fx");
    w.Step();
    EXPECT_FALSE(fx->isPlaying());  // nothing until played
    fx->Play();
    // No step lies between Play and this check, so the particles below are still at age zero, with
    // their start size and colour.
    ASSERT_EQ(fx->aliveCount(), 16);
    for (int i = 0; i < fx->aliveCount(); ++i) {
        const auto& p = fx->particles()[static_cast<size_t>(i)];
        // A ring: out from the centre in the horizontal plane, at the set speed.
        EXPECT_NEAR((p.position - Vector3(1, 2, 3)).magnitude(), 0.1f, 1e-4f);
        EXPECT_NEAR(p.velocity.y, 0, 1e-5f);
        EXPECT_NEAR(p.velocity.magnitude(), 2, 1e-4f);
        EXPECT_FLOAT_EQ(fx->SizeAt(p), 0.4f);
        EXPECT_EQ(fx->ColorAt(p), engine::Color(1, 0, 0, 1));
    }
    w.StepSeconds(0.2f);
    ASSERT_GT(fx->aliveCount(), 0);
    const auto& p = fx->particles()[0];
    // The particles fly straight out from the ring, so the distance is the radius plus speed ×
    // age, for example 0.1 + 2 × 0.2 = 0.5. The particle's own age is used so that the result
    // doesn't depend on how the time was split into steps.
    EXPECT_NEAR((p.position - Vector3(1, 2, 3)).magnitude(), 0.1f + 2 * static_cast<float>(p.age), 1e-3f);
    EXPECT_LT(fx->SizeAt(p), 0.4f);
    EXPECT_LT(fx->ColorAt(p).a, 1.0f);
    // The two waits add up to 0.7 seconds, and the longest life is 1.2 × 0.5 = 0.6.
    w.StepSeconds(0.5f);  // past every particle's life (at most 1.2 × lifetime)
    EXPECT_FALSE(fx->isPlaying());
}

// An effect is decoration: if it drew from the engine's random numbers, playing one would change
// the results of later game draws.
TEST(ParticleEffect, PlayingLeavesTheGamesRandomSequenceAlone) {
    pourpaw::test::TestWorld w;
    w.LoadText(kScene);
    auto draws = w.engine().random().draws();
    auto* fx = w.Get<ParticleEffect>("/Fx");
    fx->Play();
    fx->Play();
    EXPECT_EQ(w.engine().random().draws(), draws);
    EXPECT_EQ(fx->playCount(), 2u);
    EXPECT_EQ(fx->aliveCount(), 16);  // a new burst replaces the old one
}

TEST(ParticleEffect, FrozenWhileTimeStandsStillOrTheObjectIsHidden) {
    pourpaw::test::TestWorld w;
    w.LoadText(kScene);
    auto* fx = w.Get<ParticleEffect>("/Fx");
    fx->Play();
    w.engine().SetTimeScale(0);
    // A full second is longer than the longest life of 0.6, so any ageing here would leave no
    // particles. The same wait is used below for the hidden object.
    w.StepSeconds(1);
    EXPECT_EQ(fx->aliveCount(), 16);
    EXPECT_FLOAT_EQ(fx->particles()[0].age, 0);
    w.engine().SetTimeScale(1);
    w.Find("/Fx")->SetActive(false);
    w.StepSeconds(1);
    EXPECT_EQ(fx->aliveCount(), 16);
    // Stop takes effect at once, without a step and while the object is still hidden.
    fx->Stop();
    EXPECT_FALSE(fx->isPlaying());
}

TEST(ParticleEffect, PlayOnStartAndOddCounts) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [
        {"name": "Auto", "components": {"ParticleEffect": {"count": 5, "playOnStart": true}}},
        {"name": "None", "components": {"ParticleEffect": {"count": -3}}}]})");
    w.Step();
    EXPECT_EQ(w.Get<ParticleEffect>("/Auto")->aliveCount(), 5);
    auto* none = w.Get<ParticleEffect>("/None");
    // A negative count gives an empty burst, so the effect doesn't count as playing even right
    // after Play.
    none->Play();
    EXPECT_FALSE(none->isPlaying());
}

TEST(ParticleEffect, ConfettiTakesPaletteColoursTurnsSlowsAndKeepsEarlierBursts) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [{"name": "Fx", "components": {"ParticleEffect": {
        "count": 40, "lifetime": 2, "speed": 4, "gravity": [0, 0, 0], "shape": 3, "drag": 2, "spin": 360,
        "palette": ["#ff0000", "#00ff00", "#0000ff"], "endColor": "#ffffff00", "keepPrevious": true}}}]})");
    auto* fx = w.Get<ParticleEffect>("/Fx");
    fx->Play();
    bool seen[3] = {false, false, false};
    for (int i = 0; i < fx->aliveCount(); ++i) {
        const auto& p = fx->particles()[static_cast<size_t>(i)];
        const engine::Color c = fx->ColorAt(p);
        // Exact comparison works because the particles have age zero, so nothing of the end colour
        // is mixed in yet.
        const int k = c == engine::Color(1, 0, 0, 1) ? 0 : c == engine::Color(0, 1, 0, 1) ? 1 : c == engine::Color(0, 0, 1, 1) ? 2 : -1;
        ASSERT_GE(k, 0) << "particle " << i << " is not a palette colour";
        seen[k] = true;
        EXPECT_GT(p.velocity.y, 0) << "a crown throws up";
        EXPECT_LE(std::abs(p.spinRate), 360.0f);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // Copied as numbers before the step, since the particle in the list changes as time passes.
    const float speed0 = fx->particles()[0].velocity.magnitude(), angle0 = fx->particles()[0].angle;
    w.StepSeconds(0.25f);
    const auto& p = fx->particles()[0];
    // With a drag of 2 per second, a quarter of a second leaves about e^−0.5 ≈ 0.61 of the speed,
    // below the limit of 0.7.
    EXPECT_LT(p.velocity.magnitude(), speed0 * 0.7f) << "drag slows the pieces";
    // A piece may have drawn no spin at all, and its angle then rightly stays the same.
    if (p.spinRate != 0) {
        EXPECT_NE(p.angle, angle0);
    }
    const engine::Color half = fx->ColorAt(p);
    EXPECT_LT(half.a, 1.0f);
    EXPECT_TRUE(half.r == 1 || half.g == 1 || half.b == 1) << "a palette colour keeps its hue while it fades";
    fx->Play();
    EXPECT_EQ(fx->aliveCount(), 80) << "the first burst lives on";
    for (int i = 0; i < 5; ++i) fx->Play();
    // Seven plays of 40 would make 280, but the total stops at 4 × 40 = 160.
    EXPECT_EQ(fx->aliveCount(), 160) << "at most four bursts";
}

}  // namespace
