#include "cat/fluid_body_measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cat/allocation_counter.h"

namespace pourpaw {
namespace {

using engine::Vector2;
using engine::Vector4;
namespace M = FluidBodyMeasure;

// A hand-placed solver: positions and inverse masses per solver index; the actor is a list
// of those indices.
struct Particles {
    std::vector<Vector4> positions;
    std::vector<float> invMasses;
    std::vector<int> actor;

    void Add(Vector4 p, float w = 1.0f) {
        actor.push_back(static_cast<int>(positions.size()));
        positions.push_back(p);
        invMasses.push_back(w);
    }
    Vector4 Center() const { return M::CenterOfMass(actor, positions.data(), invMasses.data()); }
    M::ParticleIndices Find(Vector4 c) const { return M::FindParticles(actor, positions.data(), c); }
};

void ExpectVec4(Vector4 got, Vector4 want) {
    EXPECT_FLOAT_EQ(got.x, want.x);
    EXPECT_FLOAT_EQ(got.y, want.y);
    EXPECT_FLOAT_EQ(got.z, want.z);
    EXPECT_FLOAT_EQ(got.w, want.w);
}

TEST(FluidBodyMeasureTest, CenterOfMassWeighsByMassAndSkipsFixedParticles) {
    Particles s;
    s.Add({0, 0, 0, 0}, 1.0f);     // mass 1
    s.Add({4, 8, -4, 2}, 0.5f);    // mass 2
    s.Add({100, 100, 100, 1}, 0);  // fixed: ignored
    s.Add({-50, 3, 7, 0}, -1.0f);  // negative: ignored
    ExpectVec4(s.Center(), {8.0f / 3, 16.0f / 3, -8.0f / 3, 4.0f / 3});
}

TEST(FluidBodyMeasureTest, CenterOfMassVisitsOnlyTheActorsIndices) {
    Particles s;
    s.Add({1, 1, 1, 0});
    s.Add({9, 9, 9, 0});
    s.Add({3, 5, 7, 0});
    s.actor = {2, 0};  // solver index 1 belongs to another actor
    ExpectVec4(s.Center(), {2, 3, 4, 0});
}

TEST(FluidBodyMeasureTest, CenterOfMassStaysFiniteWithoutAnyPositiveInverseMass) {
    // Every particle fixed (as after freezing): no weight at all. The centre falls back to
    // the plain mean of the positions instead of 0 ÷ 0.
    Particles frozen;
    frozen.Add({1, 2, 3, 0}, 0);
    frozen.Add({3, 6, 9, 4}, 0);
    const Vector4 c = frozen.Center();
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(c.w));
    ExpectVec4(c, {2, 4, 6, 2});

    Particles empty;
    ExpectVec4(empty.Center(), Vector4::zero());
}

TEST(FluidBodyMeasureTest, FindsNearestTopAndBottomAsSolverIndices) {
    Particles s;
    s.Add({9, 9, 9, 9});  // padding so that solver indices differ from list positions
    s.Add({0, 0, 0, 0});
    s.Add({0, 2, 0, 0});
    s.Add({0, -3, 0, 0});
    s.Add({0.5f, 0.1f, 0, 0});
    s.actor = {4, 2, 1, 3};
    const M::ParticleIndices r = s.Find({0.4f, 0, 0, 0});
    EXPECT_EQ(r.nearest, 4);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.bottom, 3);
}

TEST(FluidBodyMeasureTest, NearestUsesAllFourComponents) {
    Particles s;
    s.Add({1, 0, 0, 0});
    s.Add({0, 0, 0, 0.5f});  // closer only because w counts
    s.Add({0.9f, 0, 0, 0});
    EXPECT_EQ(s.Find({0, 0, 0, 0}).nearest, 1);
}

TEST(FluidBodyMeasureTest, TiesGoToTheEarlierParticleInListOrder) {
    Particles s;
    s.Add({1, 0, 0, 0});   // 0
    s.Add({-1, 0, 0, 0});  // 1: same distance, same height
    s.Add({0, 0, 1, 0});   // 2: same again
    s.actor = {1, 2, 0};
    const M::ParticleIndices r = s.Find({0, 0, 0, 0});
    EXPECT_EQ(r.nearest, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.bottom, 1);
}

TEST(FluidBodyMeasureTest, HeightsOutsideTheStartBoundsAndEmptyActorsReportZero) {
    struct Case {
        const char* name;
        std::vector<float> heights;
        int top, bottom;
    };
    const Case cases[] = {
        {"all below -1000", {-1500, -1200, -2000}, 0, 3},
        {"all at or above 1000", {1000, 1500, 1200}, 2, 0},
        {"no particles", {}, 0, 0},
    };
    for (const Case& c : cases) {
        Particles s;
        s.Add({0, 0, 0, 0});  // index 0 is outside the actor, so 0 can only mean "none"
        s.actor.clear();
        for (float y : c.heights) s.Add({0, y, 0, 0});
        const M::ParticleIndices r = s.Find({0, 0, 0, 0});
        EXPECT_EQ(r.top, c.top) << c.name;
        EXPECT_EQ(r.bottom, c.bottom) << c.name;
        if (c.heights.empty()) {
            EXPECT_EQ(r.nearest, 0) << c.name;
        }
    }
}

TEST(FluidBodyMeasureTest, VelocityToAngleTurnsFromNegativeXTowardPositiveY) {
    struct Case {
        Vector2 v;
        float angle;
    };
    const Case cases[] = {
        {{-1, 0}, 0}, {{0, 1}, 90}, {{1, 0}, 180}, {{0, -1}, 270}, {{1, 1}, 135}, {{0, 0}, 0}, {{-1, -1}, 315},
    };
    for (const Case& c : cases) {
        const float a = M::Velocity2ToAngle(c.v);
        EXPECT_NEAR(a, c.angle, 1e-4f) << c.v.x << "," << c.v.y;
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
    }
}

TEST(FluidBodyMeasureTest, MeasurementsAllocateNothing) {
    Particles s;
    for (int i = 0; i < 1000; ++i) s.Add({std::sin(i * 0.1f), std::cos(i * 0.3f), i * 0.001f, 0}, 1.0f + i % 3);
    testing::AllocationCounter count;
    const Vector4 c = s.Center();
    const M::ParticleIndices r = s.Find(c);
    EXPECT_EQ(count.Allocations(), 0u);
    EXPECT_NE(r.top, r.bottom);
    // The counter itself sees allocations (so a zero above is meaningful).
    testing::AllocationCounter probe;
    int* volatile p = new int(3);
    delete p;
    EXPECT_EQ(probe.Allocations(), 1u);
}

}  // namespace
}  // namespace pourpaw
