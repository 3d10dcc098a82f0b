// The whole program as three calls: Start (parse, set up the engine, load the first scene,
// open the back end), Frame (one frame), Stop (close, exit code). The desktop's main loops
// over Frame; the browser calls Frame from its animation frame.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace engine {
class Engine;
}

namespace pourpaw {

class BackEnd;
class ReplayPlayer;
class ReplayRecorder;

class Program {
public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // An exit code when the program ends at once (help, bad arguments, bad scene content, no
    // window), none when frames should follow.
    std::optional<int> Start(const std::vector<std::string>& args);
    // One frame; false when the run is over (the game quit, its time is up, or an error).
    bool Frame();
    // Closes the back end and the engine; returns the exit code.
    int Stop();

    const Options& options() const { return _options; }
    engine::Engine* engine() { return _engine.get(); }

private:
    Options _options;
    std::unique_ptr<engine::Engine> _engine;  // on the heap: a browser frame outlives Start's stack
    std::unique_ptr<BackEnd> _backEnd;
    std::unique_ptr<ReplayRecorder> _recorder;  // every live run is recorded (attempts are kept from it)
    std::unique_ptr<ReplayPlayer> _player;      // with --replay
    bool _running = false;
};

// Start, frames until the run is over, Stop. Returns the exit code.
int RunProgram(const std::vector<std::string>& args);

}  // namespace pourpaw
