#include "app/run.h"

#include <cstdio>
#include <exception>

#include "app/back_end.h"
#include "platform/engine.h"

namespace pourpaw {

Program::Program() = default;

Program::~Program() {
    if (_running) Stop();
}

std::optional<int> Program::Start(const std::vector<std::string>& args) {
    try {
        _options = ParseCommandLine(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        return 2;
    }
    if (_options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (!_options.headless) {
        _backEnd = MakeWindowBackEnd();
        if (!_backEnd) {
            std::fprintf(stderr, "pourpaw: this build has no window; run with --headless\n");
            return 2;
        }
    } else {
        if (_options.screenshot) {
            std::fprintf(stderr, "pourpaw: --screenshot needs a window (drop --headless)\n");
            return 2;
        }
        _backEnd = std::make_unique<HeadlessBackEnd>();
    }

    _engine = std::make_unique<engine::Engine>();
    engine::Engine& engine = *_engine;
    engine.random().InitState(_options.seed);
    if (_options.dataDir) engine.dataDir = *_options.dataDir;
    if (_options.assetDir) engine.assetDir = *_options.assetDir;
    engine.screen().width = _options.width;
    engine.screen().height = _options.height;
    RunStartupHooks(engine, _options);
    try {
        engine.LoadSceneNow(_options.scene);
    } catch (const engine::SceneLoadError& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        return 1;
    }
    if (int code = _backEnd->Start(engine, _options); code != 0) {
        _backEnd.reset();
        return code;
    }
    _running = true;
    return std::nullopt;
}

bool Program::Frame() { return _running && _backEnd->Frame(*_engine); }

int Program::Stop() {
    if (!_running) return 0;
    _running = false;
    const int code = _backEnd->Stop(*_engine);
    _backEnd.reset();
    _engine.reset();
    return code;
}

int RunProgram(const std::vector<std::string>& args) {
    Program program;
    if (std::optional<int> code = program.Start(args)) return *code;
    while (program.Frame()) {
    }
    return program.Stop();
}

}  // namespace pourpaw
