// One rendered frame of the cat's parts follow (both measurements, the placement, the heading
// and the head) on a real solver's body of about 1,000 and 4,000 particles, in ns per particle.
#include <benchmark/benchmark.h>

#include <string>

#include "cat/cat_fluid_controller.h"
#include "platform/engine.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/log.h"
#include "platform/scene_loader.h"

namespace {

std::string FollowScene(float spacing) {
    return R"({"objects": [
      {"name": "Main", "components": {
        "CatPartsUvChanger": {"_catPartsList": []},
        "CatFluidController": {"_solver": "/Solver", "_actor": "/Solver/Actor", "_catPartsBase": "/Base",
          "_catParts": "/Base/Head", "_catTail": "/Base/Tail", "_particleReduceList": [], "_particleAddList": []}}},
      {"name": "Solver", "components": {"FluidSolver": {"particleSpacing": )" +
           std::to_string(spacing) + R"(}},
       "children": [{"name": "Actor", "components": {"FluidActor": {"blobShape": "sphere", "blobSize": [0.6, 0.6, 0.6]}}}]},
      {"name": "Base", "children": [{"name": "Head", "position": [0, 0.2, 0.1]}, {"name": "Tail"}]}
    ]})";
}

void BM_CatUpdatePartsPos(benchmark::State& state) {
    engine::LogCapture quiet;
    engine::Engine engine;
    engine.SetTimeScale(0);  // the body stays as shown; only the follow is measured
    engine::LoadedScene scene =
        engine::LoadSceneText(FollowScene(state.range(0) == 4000 ? 0.061f : 0.095f), "bench", engine.assetDir);
    engine.Adopt(std::move(scene.objects));
    engine.Frame(1.0f / 60);
    pourpaw::CatFluidController* cat = nullptr;
    for (const auto& go : engine.objects())
        if (auto* c = go->GetComponent<pourpaw::CatFluidController>()) cat = c;
    cat->ShowFluid({0, 0, 0});
    cat->SetPartsAngleToVelocity(true);
    const int particles = cat->actor()->particleCount();
    for (auto _ : state) cat->UpdatePartsPos();
    state.counters["particles"] = particles;
    state.SetItemsProcessed(state.iterations() * particles);
}

BENCHMARK(BM_CatUpdatePartsPos)->Arg(1000)->Arg(4000);

}  // namespace
