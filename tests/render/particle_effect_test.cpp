#include "platform/render/particle_effect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/test_world.h"

namespace {

using engine::ParticleEffect;
using engine::Vector3;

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
    EXPECT_NEAR((p.position - Vector3(1, 2, 3)).magnitude(), 0.1f + 2 * static_cast<float>(p.age), 1e-3f);
    EXPECT_LT(fx->SizeAt(p), 0.4f);
    EXPECT_LT(fx->ColorAt(p).a, 1.0f);
    w.StepSeconds(0.5f);  // past every particle's life (at most 1.2 × lifetime)
    EXPECT_FALSE(fx->isPlaying());
}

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
    w.StepSeconds(1);
    EXPECT_EQ(fx->aliveCount(), 16);
    EXPECT_FLOAT_EQ(fx->particles()[0].age, 0);
    w.engine().SetTimeScale(1);
    w.Find("/Fx")->SetActive(false);
    w.StepSeconds(1);
    EXPECT_EQ(fx->aliveCount(), 16);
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
    none->Play();
    EXPECT_FALSE(none->isPlaying());
}

}  // namespace
