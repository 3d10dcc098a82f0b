// A back end drives the engine: it owns the frame clock, feeds input and (if it can) draws.
// The program calls Start once, Frame once per frame until it returns false, then Stop. The
// desktop loops over Frame; a browser calls it from its animation frame.
#pragma once

#include <memory>
#include <optional>

#include "app/command_line.h"
#include "platform/engine.h"
#include "platform/fluid/worker_pool.h"

namespace pourpaw {

class ReplayPlayer;

class BackEnd {
public:
    virtual ~BackEnd() = default;
    // A replay being played (null when live), for its speed, pause and steps.
    virtual void SetReplayPlayer(ReplayPlayer* player) { _replay = player; }
    // Opens what the back end needs (window, GL context). 0 to go on, else the exit code
    // (the reason is on stderr).
    virtual int Start(engine::Engine& engine, const Options& options) = 0;
    // One frame: input, the engine's frame, drawing. False when the run is over.
    virtual bool Frame(engine::Engine& engine) = 0;
    // Closes what Start opened; returns the exit code.
    virtual int Stop(engine::Engine& engine) = 0;

protected:
    ReplayPlayer* _replay = nullptr;
};

// No window, no GL: fixed frame rate, as fast as the machine goes.
class HeadlessBackEnd final : public BackEnd {
public:
    int Start(engine::Engine& engine, const Options& options) override;
    bool Frame(engine::Engine& engine) override;
    int Stop(engine::Engine&) override {
        _onItsCpu.reset();
        return 0;
    }

private:
    float _dt = 1.0f / 60.0f;
    long long _frames = -1;  // frames to run; -1: until the game quits
    long long _done = 0;
    std::optional<double> _replaySeconds;  // a replay's own seconds to run; none: to its end
    // The frames run back to back and neither draw nor play sound, so the calling thread stays
    // on the fluid pool's CPU for the whole run rather than moving there and back every step.
    std::optional<engine::WorkerPool::CallerOnItsCpu> _onItsCpu;
};

// The window back end, when the program was built with one (null otherwise). In the browser
// build it is the canvas.
std::unique_ptr<BackEnd> MakeWindowBackEnd();

// Things the program plugs in before the first scene (the automatic player, say).
using StartupHook = void (*)(engine::Engine&, const Options&);
void AddStartupHook(StartupHook hook);
void RunStartupHooks(engine::Engine& engine, const Options& options);

}  // namespace pourpaw
