#include "app/back_end.h"

#include <cmath>
#include <vector>

#include "replay/replay_player.h"

namespace pourpaw {

int HeadlessBackEnd::Start(engine::Engine& engine, const Options& options) {
    _dt = 1.0f / static_cast<float>(options.fps);
    // Count frames rather than adding floats, so S seconds is exactly S × fps frames. A replay
    // runs its own frame lengths: its S seconds are counted on the engine's clock.
    _frames = options.seconds && !_replay ? static_cast<long long>(std::llround(*options.seconds * options.fps)) : -1;
    _replaySeconds = _replay ? options.seconds : std::nullopt;
    _done = 0;
    engine.screen().width = options.width;
    engine.screen().height = options.height;
    _onItsCpu.emplace(engine::WorkerPool::Shared());
    return 0;
}

bool HeadlessBackEnd::Frame(engine::Engine& engine) {
    if (_frames >= 0 && _done >= _frames) return false;
    if (_replay && _replay->ended()) return false;  // an empty replay, or one run to its end
    if (_replaySeconds && engine.time().unscaledSinceStart + 1e-9 >= *_replaySeconds) return false;
    engine.Frame(_dt);
    ++_done;
    return !engine.quitRequested();
}

namespace {
std::vector<StartupHook>& Hooks() {
    static std::vector<StartupHook> hooks;
    return hooks;
}
}  // namespace

void AddStartupHook(StartupHook hook) { Hooks().push_back(hook); }
void RunStartupHooks(engine::Engine& engine, const Options& options) {
    for (StartupHook h : Hooks()) h(engine, options);
}

}  // namespace pourpaw
