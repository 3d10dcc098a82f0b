/*
 * Carries a run from its command line to its exit code. Start picks a back end and either a replay
 * player or a recorder, builds the engine, loads the scene and then starts the back end; only when
 * all of that succeeds does it set _running. Frame and Stop depend on that flag, so both do
 * nothing after a failed Start. Stop closes the back end before it destroys the engine the back
 * end works on.
 */
#include "app/run.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "app/back_end.h"
#include "app/startup_steps.h"
#include "platform/engine.h"
#include "platform/fluid/worker_pool.h"
#include "replay/replay_player.h"
#include "replay/replay_recorder.h"
#include "platform/type_registry.h"

namespace pourpaw {

Program::Program() = default;

Program::~Program() {
    // An owner that drops a running program still gets its back end closed and any requested
    // recording saved.
    if (_running) Stop();
}

// Exit codes: 0 for help, 2 for bad arguments, an unreadable replay or no usable window, 1 for a
// scene that fails to load, otherwise the back end's own.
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
    if (_options.replay) {
        // The replay says how the run began; a damaged or foreign file ends here.
        try {
            ReplayFile file = ReplayFile::Load(*_options.replay);
            // The replay's seed and scene replace the command line's. The size comes from its
            // first recorded change, and stays as given when there is none.
            _options.seed = file.seed;
            _options.scene = file.scene;
            if (!file.changes.empty()) {
                _options.width = file.changes.front().input.width;
                _options.height = file.changes.front().input.height;
            }
            // The file is moved away here, so its fields must be read above.
            _player = std::make_unique<ReplayPlayer>(std::move(file), _options.headless);
            _player->SetSpeed(_options.speed);
        } catch (const ReplayError& e) {
            std::fprintf(stderr, "pourpaw: %s\n", e.what());
            return 2;
        }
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

    // The body's passes stop scaling past a few threads (a 1k-particle body is a handful of
    // chunks); results are the same for any count.
    engine::WorkerPool::SetSharedSize(_options.threads > 0 ? _options.threads
                                                           : std::min(engine::WorkerPool::MachineThreads(), 4));
    _engine = std::make_unique<engine::Engine>();
    engine::Engine& engine = *_engine;
    engine.random().InitState(_options.seed);
    if (_options.dataDir) engine.dataDir = *_options.dataDir;
    if (_options.assetDir) engine.assetDir = *_options.assetDir;
    engine.screen().width = _options.width;
    engine.screen().height = _options.height;
    if (_player) {
        // A replay gets no recorder, which is also why Stop saves nothing after one.
        engine.SetFrameFilter(_player.get());
    } else {
        _recorder = std::make_unique<ReplayRecorder>(_options.seed, _options.scene);
        engine.SetFrameFilter(_recorder.get());
    }
    // Hooks run once the recorder is in place, since the replay keeper's hook looks for it and
    // installs nothing without one.
    RunStartupHooks(engine, _options);
    startup_steps::Mark("program");
    try {
        engine.LoadSceneNow(_options.scene);
    } catch (const engine::SceneLoadError& e) {
        std::fprintf(stderr, "pourpaw: %s\n", e.what());
        return 1;
    }
    startup_steps::Mark("scene");
    // Must come before the back end's Start, which reads the player to decide how the run is
    // timed; it is null in a live run.
    _backEnd->SetReplayPlayer(_player.get());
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
    // Cleared first, so a second Stop, or the destructor's, returns 0 without repeating the work.
    _running = false;
    int code = _backEnd->Stop(*_engine);
    _backEnd.reset();
    if (_recorder && _options.record) {
        try {
            ReplayFile::Save(*_options.record, _recorder->Encode());
        } catch (const ReplayError& e) {
            std::fprintf(stderr, "pourpaw: %s\n", e.what());
            // A failed save turns success into 1 but keeps an earlier failure code from the back
            // end.
            if (code == 0) code = 1;
        }
    }
    // The recorder or player is still alive here, so the engine's frame filter outlasts the
    // engine.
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
