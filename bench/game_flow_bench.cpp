// The game scene in play: one whole headless frame (touch, tilt, fluid, contact dispatch,
// parts follow, camera, routines, tweens) with the cat running down a tilted floor, and the
// game flow's own per-step work (tilt in both modes, swipe recognition) without the fluid.
#include <benchmark/benchmark.h>

#include <string>

#include "game/game_controller.h"
#include "input/touch_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "stage/floor_controller.h"

namespace {

using namespace engine;

struct PlayingScene {
    LogCapture quiet;
    Engine engine;
    pourpaw::FloorController* floor = nullptr;
    pourpaw::TouchController* touch = nullptr;

    PlayingScene() {
        engine.screen().width = 1080;
        engine.screen().height = 1920;
        engine.LoadSceneNow("GameScene");
        engine.Frame(1.0f / 60);
        for (const auto& go : engine.objects()) {
            if (auto* f = go->GetComponent<pourpaw::FloorController>()) floor = f;
            if (auto* t = go->GetComponent<pourpaw::TouchController>()) touch = t;
        }
        for (int i = 0; i < 240 && !floor->moveEnabled(); ++i) engine.Frame(1.0f / 60);
        // A finger held up and right of where it went down: the floors tilt, the cat runs.
        Touch t;
        t.position = {540, 900};
        t.phase = TouchPhase::Began;
        engine.input().touches = {t};
        engine.Frame(1.0f / 60);
        engine.input().touches[0].position = {700, 1060};
        engine.input().touches[0].phase = TouchPhase::Moved;
        engine.Frame(1.0f / 60);
        engine.input().touches[0].phase = TouchPhase::Stationary;
    }
};

void BM_GameSceneFrame(benchmark::State& state) {
    PlayingScene scene;
    for (auto _ : state) scene.engine.Frame(1.0f / 60);
    state.SetLabel("one 60 fps frame while playing");
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond);

void BM_FloorTiltStep(benchmark::State& state) {
    PlayingScene scene;
    scene.floor->SetSwipeMode(state.range(0) == 0);
    scene.engine.input().gravity = {0.2f, 0.1f, -0.97f};
    for (auto _ : state) {
        if (state.range(0) == 0) {
            scene.floor->OnSwipeR();
            scene.floor->UpdateMoveFloor();
        } else {
            scene.floor->UpdateMoveFloorGyro();
        }
    }
    state.SetLabel(state.range(0) == 0 ? "swipe mode" : "gyro mode");
}
BENCHMARK(BM_FloorTiltStep)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

void BM_SwipeRecognition(benchmark::State& state) {
    PlayingScene scene;
    for (auto _ : state) scene.touch->ManageTouch();
    state.SetLabel("held touch, interface hit test included");
}
BENCHMARK(BM_SwipeRecognition)->Unit(benchmark::kNanosecond);

}  // namespace
