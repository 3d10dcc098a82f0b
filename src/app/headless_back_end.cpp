#include "app/back_end.h"

#include <cmath>
#include <vector>

namespace pourpaw {

int HeadlessBackEnd::Run(engine::Engine& engine, const Options& options) {
    const float dt = 1.0f / static_cast<float>(options.fps);
    // Count frames rather than adding floats, so S seconds is exactly S × fps frames.
    const long long frames =
        options.seconds ? static_cast<long long>(std::llround(*options.seconds * options.fps)) : -1;
    engine.screen().width = options.width;
    engine.screen().height = options.height;
    for (long long i = 0; frames < 0 || i < frames; ++i) {
        engine.Frame(dt);
        if (engine.quitRequested()) break;
    }
    return 0;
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
