// The engine's own costs: a frame of many per-frame components, loading a large scene file,
// and stepping routines and tweens.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "platform/tween.h"
#include "platform/type_registry.h"

namespace {

using namespace engine;

// Times three loads on the engine: frames over 1000 rotating components, turning a generated scene
// text into objects, and frames that drive 100 routines next to 100 tweens. Spin is registered so
// that the scene text can create it by name, while Ticker is added straight from code. Set-up
// stays outside the timed loops.
class Spin : public Component {
public:
    float speed = 90;
    static void Describe(TypeBuilder<Spin>& t) { t.Field("speed", &Spin::speed); }

protected:
    void OnUpdate() override { transform()->Rotate({0, speed * Time::deltaTime(), 0}); }
};
ENGINE_REGISTER_COMPONENT(Spin)

std::string BigScene(int n) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < n; ++i) {
        // The comma goes before each object but the first, so the list stays valid JSON for any n,
        // including 0.
        if (i) s += ",";
        s += R"({"name": "O)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i) +
             R"(, 0, 0], "components": {"Spin": {"speed": 45}}, "children": [{"name": "Child"}]})";
    }
    return s + "]}";
}

void BM_FrameWith1000Components(benchmark::State& state) {
    Engine engine;
    engine.Adopt(LoadSceneText(BigScene(1000), "big.json", ".").objects);
    for (auto _ : state) engine.Frame(1.0f / 60);
}
BENCHMARK(BM_FrameWith1000Components)->Unit(benchmark::kMicrosecond);

void BM_Load1000ObjectScene(benchmark::State& state) {
    std::string text = BigScene(1000);
    Engine engine;
    for (auto _ : state) {
        LoadedScene scene = LoadSceneText(text, "big.json", ".");
        benchmark::DoNotOptimize(scene.objects.data());
    }
}
BENCHMARK(BM_Load1000ObjectScene)->Unit(benchmark::kMillisecond);

class Ticker : public Component {
public:
    Routine Loop() {
        // The 0.01 s wait is shorter than a 1/60 s frame (about 0.0167 s), so each routine is due
        // again by the next frame.
        for (;;) co_await WaitSeconds(0.01f);
    }
};

void BM_RoutinesAndTweensPerFrame(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 100; ++i) {
        GameObject* go = engine.CreateObject("T");
        go->AddComponent<Ticker>()->StartRoutine(go->GetComponent<Ticker>()->Loop());
        // Without the looping, a 1 s tween would end after about 60 frames and later frames would
        // measure less work.
        Tweens::LocalMoveY(go->transform(), 5, 1).SetLoops(-1);
    }
    for (auto _ : state) engine.Frame(1.0f / 60);
}
BENCHMARK(BM_RoutinesAndTweensPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
