// The whole game as `pourpaw --headless --autoplay` runs it: an engine set up the way the
// program sets it up (seed, screen, start-up hooks, hence the automatic player), a scene
// loaded by name, frames of 1/60 s, and every log line captured. Unlike TestWorld it leaves
// the touches to whoever writes them, as the headless back end does.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/back_end.h"
#include "autoplay/auto_player.h"
#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "support/process_tag.h"

namespace pourpaw::test {

class PlayWorld {
public:
    static constexpr float kFrame = 1.0f / 60.0f;

    // `filter` (a replay recorder or player, which must outlive the world) is set before the
    // start-up hooks run, as the program sets it; without `autoplay` nobody plays.
    explicit PlayWorld(std::uint64_t seed = 1, engine::FrameFilter* filter = nullptr, bool autoplay = true) {
        static int serial = 0;
        _dataDir = std::filesystem::temp_directory_path() /
                   ("pourpaw_e2e_" + ::pourpaw::test::ProcessTag() + "_" + std::to_string(++serial));
        std::filesystem::create_directories(_dataDir);
        _engine.random().InitState(seed);
        _engine.dataDir = _dataDir;
        Options options;
        options.headless = true;
        options.autoplay = autoplay;
        options.seed = seed;
        _engine.screen().width = options.width;
        _engine.screen().height = options.height;
        _engine.SetFrameFilter(filter);
        RunStartupHooks(_engine, options);
        for (const auto& go : _engine.objects())
            if (auto* p = go->GetComponent<AutoPlayer>()) _player = p;
    }
    ~PlayWorld() {
        std::error_code ignored;
        std::filesystem::remove_all(_dataDir, ignored);
    }
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    engine::Engine& engine() { return _engine; }
    engine::LogCapture& log() { return _log; }
    AutoPlayer* player() { return _player; }

    void Load(const std::string& scene) { _engine.LoadSceneNow(scene); }
    // Scenes loaded from now on build the cat with this particle spacing (the game's is
    // 0.095): a coarse cat of about a tenth of the particles runs the same flow for a tenth
    // of the cost, for whole-game runs about the flow rather than the fluid.
    void UseCoarseCat(float particleSpacing) {
        _engine.AddSceneCheck([particleSpacing](const std::string&, const std::vector<engine::GameObject*>& roots) {
            for (engine::GameObject* root : roots)
                for (engine::FluidSolver* solver : root->GetComponentsInChildren<engine::FluidSolver>(true))
                    solver->particleSpacing = particleSpacing;
        });
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            _engine.Frame(kFrame);
            _engine.input().keysDown.clear();  // as a back end does after each frame
        }
    }
    // A key pressed before the next frame.
    void PressKey(engine::KeyCode key) { _engine.input().keysDown.push_back(key); }
    // Steps until pred() holds, for at most `seconds` of game time; returns whether it held.
    template <class Pred>
    bool StepUntil(Pred pred, double seconds) {
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    double time() const { return const_cast<engine::Engine&>(_engine).time().sinceStart; }

    // The game scene's hub and its siblings, or null while no game scene runs.
    GameController* hub() const {
        for (const auto& go : const_cast<engine::Engine&>(_engine).objects())
            if (go->activeInHierarchy())
                if (auto* gc = go->GetComponent<GameController>()) return gc;
        return nullptr;
    }
    template <class T>
    T* OnHub() const {
        GameController* gc = hub();
        return gc ? gc->GetComponent<T>() : nullptr;
    }

private:
    engine::LogCapture _log;  // first, so that it outlives the engine's last words
    std::filesystem::path _dataDir;
    engine::Engine _engine;
    AutoPlayer* _player = nullptr;
};

}  // namespace pourpaw::test
