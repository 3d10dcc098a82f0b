// Keeps the last and the best attempt at each stage as replay files in the data directory
// ("Replays/stage_03_last.replay", "Replays/stage_03_best.replay"). An attempt runs from the
// moment the player gets control of the floors to its result (cleared, with its stars) or
// its fall; the file holds the whole run up to there, marked with the attempt, because only
// the run from its start replays exactly. Lives on an object that survives scene changes.
#pragma once

#include <map>
#include <string>

#include "platform/component.h"
#include "platform/object.h"
#include "replay/replay_file.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class FloorController;
class GameController;
class ReplayRecorder;
class UIController;

class ReplayKeeper : public engine::Component {
public:
    ReplayRecorder* recorder = nullptr;  // set by whoever adds the keeper

    // Where a stage's kept attempt goes under the data directory.
    static std::string FileName(int stage, bool best);

    static void Describe(engine::TypeBuilder<ReplayKeeper>& t);

protected:
    void OnUpdate() override;

private:
    bool FindGame();
    void Keep(const std::string& outcome, int stars);

    engine::Ref<GameController> _gc;
    FloorController* _fc = nullptr;
    UIController* _ui = nullptr;
    bool _moveWas = false;
    bool _inAttempt = false;
    ReplayAttempt _attempt;
    double _attemptStart = 0;
    bool _runTooLong = false;  // the run has outgrown a replay file
    std::map<int, std::optional<ReplayAttempt>> _best;  // read from the best file the first time
};

}  // namespace pourpaw
