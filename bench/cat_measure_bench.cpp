// The cat's per-frame body measurements over a real solver's particle data: the centre of
// mass and the nearest/top/bottom search, reported in ns per particle (items per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cat/fluid_body_measure.h"

namespace {

using engine::Vector4;

struct Body {
    std::vector<Vector4> positions;
    std::vector<float> invMasses;
    std::vector<int> actor;

    explicit Body(int n) {
        // A second body's particles come first, as in a solver with more than one actor.
        const int other = n / 8;
        for (int i = 0; i < other + n; ++i) {
            const float a = static_cast<float>(i);
            positions.push_back({std::sin(a * 0.37f) * 0.6f, std::cos(a * 0.11f) * 0.6f, std::sin(a * 0.73f) * 0.6f, 0});
            invMasses.push_back(i % 7 == 0 ? 0.0f : 1.0f);
            if (i >= other) actor.push_back(i);
        }
    }
};

void BM_CatCenterOfMass(benchmark::State& state) {
    const Body body(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Vector4 c = pourpaw::FluidBodyMeasure::CenterOfMass(body.actor, body.positions.data(), body.invMasses.data());
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CatParticleIndex(benchmark::State& state) {
    const Body body(static_cast<int>(state.range(0)));
    const Vector4 c = pourpaw::FluidBodyMeasure::CenterOfMass(body.actor, body.positions.data(), body.invMasses.data());
    for (auto _ : state) {
        auto r = pourpaw::FluidBodyMeasure::FindParticles(body.actor, body.positions.data(), c);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CatCenterOfMass)->Arg(1000)->Arg(4000);
BENCHMARK(BM_CatParticleIndex)->Arg(1000)->Arg(4000);

}  // namespace
