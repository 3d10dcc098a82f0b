// Every live game run keeps its attempts as replays: a keeper on an object that survives
// every scene change, fed by the program's recorder.
#include "app/back_end.h"
#include "platform/game_object.h"
#include "replay/replay_keeper.h"
#include "replay/replay_recorder.h"

namespace pourpaw {
namespace {

void InstallReplayKeeper(engine::Engine& engine, const Options&) {
    ReplayRecorder* recorder = ReplayRecorder::Of(engine);
    if (!recorder) return;
    engine::GameObject* go = engine.CreateObject("ReplayKeeper");
    engine::DontDestroyOnLoad(go);
    go->AddComponent<ReplayKeeper>()->recorder = recorder;
}

[[maybe_unused]] const bool g_installed = (AddStartupHook(&InstallReplayKeeper), true);

}  // namespace
}  // namespace pourpaw
