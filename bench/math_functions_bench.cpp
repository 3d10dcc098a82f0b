// The engine's own sin/cos/atan2/… against the C library's float versions, per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/math_functions.h"

namespace {

// Runs each function over a table of 1024 evenly spaced floats, built before the timing starts.
// The engine's version and the C library's get the same range and the same second argument, so
// their rates compare directly, with one item counted per call.
std::vector<float> Inputs(float lo, float hi) {
    std::vector<float> v(1024);
    // The upper bound is left out: for -10 to 10 the step is 20/1024, about 0.0195, and the last
    // input is about 9.98.
    for (size_t i = 0; i < v.size(); ++i) v[i] = lo + (hi - lo) * static_cast<float>(i) / static_cast<float>(v.size());
    return v;
}

template <typename F>
void RunUnary(benchmark::State& state, float lo, float hi, F f) {
    std::vector<float> in = Inputs(lo, hi);
    for (auto _ : state)
        for (float x : in) benchmark::DoNotOptimize(f(x));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

void BM_EngineSin(benchmark::State& s) { RunUnary(s, -10, 10, engine::Mathf::Sin); }
// The lambda picks the float overload; the overloaded name std::sin alone could not be deduced as
// F.
void BM_LibmSin(benchmark::State& s) { RunUnary(s, -10, 10, [](float x) { return std::sin(x); }); }
void BM_EngineAtan2(benchmark::State& s) { RunUnary(s, -10, 10, [](float x) { return engine::Mathf::Atan2(x, 0.7f); }); }
void BM_LibmAtan2(benchmark::State& s) { RunUnary(s, -10, 10, [](float x) { return std::atan2(x, 0.7f); }); }
void BM_EngineAcos(benchmark::State& s) { RunUnary(s, -1, 1, engine::Mathf::Acos); }
void BM_LibmAcos(benchmark::State& s) { RunUnary(s, -1, 1, [](float x) { return std::acos(x); }); }
void BM_EnginePow(benchmark::State& s) { RunUnary(s, 0.01f, 4, [](float x) { return engine::Mathf::Pow(x, 3.0f); }); }
void BM_LibmPow(benchmark::State& s) { RunUnary(s, 0.01f, 4, [](float x) { return std::pow(x, 3.0f); }); }

}  // namespace

BENCHMARK(BM_EngineSin);
BENCHMARK(BM_LibmSin);
BENCHMARK(BM_EngineAtan2);
BENCHMARK(BM_LibmAtan2);
BENCHMARK(BM_EngineAcos);
BENCHMARK(BM_LibmAcos);
BENCHMARK(BM_EnginePow);
BENCHMARK(BM_LibmPow);
