#include "app/back_end.h"

#include <cmath>
#include <vector>

#include "replay/replay_player.h"

namespace pourpaw {

int HeadlessBackEnd::Start(engine::Engine& engine, const Options& options) {
    _dt = 1.0f / static_cast<float>(options.fps);
    // Count frames rather than adding floats, so S seconds is exactly S × fps frames.
    _frames = options.seconds ? static_cast<long long>(std::llround(*options.seconds * options.fps)) : -1;
    _done = 0;
    engine.screen().width = options.width;
    engine.screen().height = options.height;
    return 0;
}

bool HeadlessBackEnd::Frame(engine::Engine& engine) {
    if (_frames >= 0 && _done >= _frames) return false;
    if (_replay && _replay->ended()) return false;  // an empty replay, or one run to its end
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
