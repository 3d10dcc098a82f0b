// The fluid step with its contact report on a tilted floor with walls and 10 trigger
// blocks, at 1k / 4k / 16k particles; the 1k body pooled in a closed tray (most particles
// touch a floor or a wall); the 1k body among many far colliders; the neighbour search
// alone; and one fork-join of the solver's worker pool. The step benchmarks print where the
// step's time went, per phase, in ms per step; the second argument is the size of the
// solver's worker pool.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "platform/engine.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/fluid/neighbour_grid.h"
#include "platform/fluid/worker_pool.h"
#include "platform/game_object.h"
#include "platform/physics/box_collider.h"

namespace {

using namespace engine;

struct BenchWorld {
    Engine engine;
    FluidSolver* solver = nullptr;

    // closed: end walls across the slope, so the body pools against the lower one.
    explicit BenchWorld(float radius, bool closed = false) {
        GameObject* so = engine.CreateObject("Solver");
        so->SetActive(false);
        so->transform()->SetPosition({0, radius + 0.5f, 0});
        solver = so->AddComponent<FluidSolver>();
        GameObject* ao = engine.CreateObject("Blob", so->transform());
        ao->AddComponent<FluidActor>()->blobSize = {radius, radius, radius};
        so->SetActive(true);
        auto box = [&](Vector3 pos, Vector3 size, Vector3 euler, bool trigger) {
            GameObject* go = engine.CreateObject("Box");
            go->transform()->SetPosition(pos);
            go->transform()->SetEulerAngles(euler);
            auto* b = go->AddComponent<BoxCollider>();
            b->size = size;
            b->isTrigger = trigger;
        };
        float span = 8 * radius;
        box({0, -0.25f, 0}, {3 * span, 0.5f, span}, {0, 0, 15}, false);
        box({0, 0.5f, span / 2}, {3 * span, 2, 0.2f}, {0, 0, 15}, false);
        box({0, 0.5f, -span / 2}, {3 * span, 2, 0.2f}, {0, 0, 15}, false);
        if (closed)
            for (float end : {-1.0f, 1.0f})
                box({end * 0.4f * span, 0.5f, 0}, {0.2f, 3, span}, {0, 0, 15}, false);
        for (int i = 0; i < 10; ++i)
            box({-0.3f * span + 0.15f * span * static_cast<float>(i % 5), 0.3f,
                 i < 5 ? -0.2f * span : 0.2f * span},
                {0.5f, 0.5f, 0.5f}, {}, true);
        for (int i = 0; i < (closed ? 150 : 30); ++i) solver->Step(0.02f);  // land (and pool)
        solver->ResetProfile();
    }
};

// The per-phase split of the steps run, in ms per step.
void ReportPhases(benchmark::State& state, const FluidSolver& solver) {
    const FluidStepProfile& p = solver.profile();
    if (p.steps == 0) return;
    for (int phase = 0; phase < FluidStepProfile::PhaseCount; ++phase)
        state.counters[FluidStepProfile::Name(phase)] = 1e3 * p.seconds[static_cast<std::size_t>(phase)] /
                                                        static_cast<double>(p.steps);
}

// Blob radii that give about 1,000, 4,000 and 16,000 particles at the default spacing.
float RadiusFor(int particles) {
    return particles <= 1000 ? 0.6f : (particles <= 4000 ? 0.95f : 1.5f);
}

// Sets the shared pool's size for one benchmark, back to 1 after it.
struct PoolSize {
    explicit PoolSize(std::int64_t threads) { WorkerPool::SetSharedSize(static_cast<int>(threads)); }
    ~PoolSize() { WorkerPool::SetSharedSize(1); }
};

void BM_FluidStepWithContacts(benchmark::State& state) {
    PoolSize pool(state.range(1));
    BenchWorld w(RadiusFor(static_cast<int>(state.range(0))));
    std::size_t contacts = 0;
    w.solver->AddCollisionListener(
        nullptr, [&](FluidSolver*, const FluidCollisionEvent& e) { contacts += e.contacts.size(); });
    for (auto _ : state) w.solver->Step(0.02f);
    int n = w.solver->particleCount();
    state.counters["particles"] = n;
    state.counters["ns_per_particle_step"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_particle"] = static_cast<double>(w.solver->MemoryBytesPerParticle());
    state.counters["contacts_per_step"] =
        static_cast<double>(contacts) / static_cast<double>(state.iterations());
    ReportPhases(state, *w.solver);
}
BENCHMARK(BM_FluidStepWithContacts)
    ->ArgsProduct({{1000, 4000, 16000}, {1, 2, 4}})
    ->ArgNames({"particles", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same bodies for a fixed 150 steps from the same start, three times: the same work in
// every run, so two builds (or thread counts) compare like for like on a busy machine. The
// label is the particles' hash after the steps: a change that claims to keep the results bit
// for bit shows the same label (for any thread count).
void BM_FluidFixedSteps(benchmark::State& state) {
    PoolSize pool(state.range(1));
    BenchWorld w(RadiusFor(static_cast<int>(state.range(0))));
    for (auto _ : state) w.solver->Step(0.02f);
    char hash[32];
    std::snprintf(hash, sizeof hash, "hash=%016llx", static_cast<unsigned long long>(w.solver->ParticleHash()));
    state.SetLabel(hash);
    state.counters["particles"] = w.solver->particleCount();
    ReportPhases(state, *w.solver);
}
BENCHMARK(BM_FluidFixedSteps)
    ->ArgsProduct({{1000, 4000, 16000}, {1, 2, 4}})
    ->ArgNames({"particles", "threads"})
    ->Iterations(150)
    ->Repetitions(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_FluidStepPooledInATray(benchmark::State& state) {
    PoolSize pool(state.range(0));
    BenchWorld w(RadiusFor(1000), true);
    std::size_t contacts = 0;
    w.solver->AddCollisionListener(
        nullptr, [&](FluidSolver*, const FluidCollisionEvent& e) { contacts += e.contacts.size(); });
    for (auto _ : state) w.solver->Step(0.02f);
    state.counters["particles"] = w.solver->particleCount();
    state.counters["contacts_per_step"] =
        static_cast<double>(contacts) / static_cast<double>(state.iterations());
    ReportPhases(state, *w.solver);
}
BENCHMARK(BM_FluidStepPooledInATray)->Arg(1)->Arg(4)->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);

// The 1k body again, in a stage with 80 more floors and blocks out of its reach (a game
// stage has floors above and below the cat): the collider passes should hardly notice them.
void BM_FluidStepAmongFarColliders(benchmark::State& state) {
    BenchWorld w(RadiusFor(1000));
    for (int i = 0; i < 80; ++i) {
        GameObject* go = w.engine.CreateObject("Far");
        go->transform()->SetPosition(
            {-20.0f + static_cast<float>(i % 10) * 4, -6.0f - static_cast<float>(i / 10) * 3, 0});
        go->transform()->SetEulerAngles({0, 0, i % 2 ? 10.0f : -10.0f});
        auto* b = go->AddComponent<BoxCollider>();
        b->size = {3, 0.3f, 4};
        b->isTrigger = i % 4 == 0;
    }
    w.solver->ResetProfile();
    for (auto _ : state) w.solver->Step(0.02f);
    state.counters["particles"] = w.solver->particleCount();
    ReportPhases(state, *w.solver);
}
BENCHMARK(BM_FluidStepAmongFarColliders)->Unit(benchmark::kMillisecond);

// A lattice blob at the default spacing, jittered a little; the kernel radius is 1.8 × spacing.
struct SearchBlob {
    static constexpr float kSpacing = 0.095f, kRadius = 1.8f * kSpacing;
    std::vector<float> x, y, z;
    explicit SearchBlob(long points) {
        int side = static_cast<int>(std::cbrt(static_cast<double>(points)));
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> jitter(-0.1f * kSpacing, 0.1f * kSpacing);
        for (int k = 0; k < side; ++k)
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    x.push_back(kSpacing * static_cast<float>(i) + jitter(rng));
                    y.push_back(kSpacing * static_cast<float>(j) + jitter(rng));
                    z.push_back(kSpacing * static_cast<float>(k) + jitter(rng));
                }
    }
    [[nodiscard]] int count() const { return static_cast<int>(x.size()); }
};

void ReportSearch(benchmark::State& state, const NeighbourGrid& grid) {
    state.counters["points"] = grid.count();
    state.counters["pairs_per_point"] = static_cast<double>(grid.pairCount()) / grid.count();
}

// The hashed search, for points in any order.
void BM_NeighbourSearch(benchmark::State& state) {
    SearchBlob b(state.range(0));
    NeighbourGrid grid;
    for (auto _ : state) {
        grid.Build(b.x.data(), b.y.data(), b.z.data(), b.count(), SearchBlob::kRadius);
        benchmark::DoNotOptimize(grid.pairCount());
    }
    ReportSearch(state, grid);
}
BENCHMARK(BM_NeighbourSearch)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond);

// What the solver runs each substep: the layered order of points that come in the last
// substep's order (here the same one), then the search from the dense cell table for the
// points in that order; the second argument is the pool's size.
void BM_LayeredNeighbourSearch(benchmark::State& state) {
    SearchBlob b(state.range(0));
    const int n = b.count();
    std::vector<std::uint32_t> order, layer;
    NeighbourGrid grid;
    WorkerPool pool(static_cast<int>(state.range(1)));
    grid.LayeredOrder(b.x.data(), b.y.data(), b.z.data(), n, SearchBlob::kRadius, order, layer);
    std::vector<float> x(n), y(n), z(n);
    for (int k = 0; k < n; ++k) x[k] = b.x[order[k]], y[k] = b.y[order[k]], z[k] = b.z[order[k]];
    for (auto _ : state) {
        grid.LayeredOrder(x.data(), y.data(), z.data(), n, SearchBlob::kRadius, order, layer);
        grid.BuildLayered(x.data(), y.data(), z.data(), n, SearchBlob::kRadius, &pool);
        benchmark::DoNotOptimize(grid.pairCount());
    }
    ReportSearch(state, grid);
}
BENCHMARK(BM_LayeredNeighbourSearch)
    ->ArgsProduct({{1000, 4000, 16000}, {1, 2, 4}})
    ->ArgNames({"points", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// One fork-join of the pool: a run of `chunks` chunks that each take a chain of `work`
// dependent multiply-adds (0: empty chunks, the pool's own cost), the calling thread on its
// CPU as during a solver step. A 16k step makes about 70 runs.
void BM_WorkerPoolRun(benchmark::State& state) {
    WorkerPool pool(static_cast<int>(state.range(2)));
    WorkerPool::CallerOnItsCpu onItsCpu(pool);
    const int chunks = static_cast<int>(state.range(0));
    const long work = state.range(1);
    float results[WorkerPool::kMaxThreads] = {};
    auto chunk = [&](int c) {
        float s = static_cast<float>(c);
        for (long i = 0; i < work; ++i) s = s * 1.0000001f + 1.0f;
        results[c] = s;
    };
    for (auto _ : state) pool.Run(chunks, chunk);
    benchmark::DoNotOptimize(results);
}
BENCHMARK(BM_WorkerPoolRun)
    ->ArgsProduct({{4, 16}, {0, 1000}, {4}})  // chunks as in a sum pass / a point pass of 16k on 4 threads
    ->ArgNames({"chunks", "work", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
