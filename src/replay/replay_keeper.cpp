/*
 * Watches the running game on every update and writes finished attempts to disk. OnUpdate asks
 * FindGame for an active object carrying the three controllers, starts an attempt when floor
 * control switches on and ends it when a result button shows. Keep then has the recorder encode
 * the run, saves it as the stage's last file and, if it beats the known best, as the best file
 * too. _inAttempt ties these steps together, so one start leads to at most one Keep.
 */
#include "replay/replay_keeper.h"

#include <cstdio>
#include <filesystem>

#include "game/game_controller.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "replay/replay_recorder.h"
#include "stage/floor_controller.h"
#include "ui/ui_controller.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(ReplayKeeper)

void ReplayKeeper::Describe(TypeBuilder<ReplayKeeper>&) {}

namespace {
bool Visible(const GameObject* go) { return go && go->activeInHierarchy(); }
}  // namespace

std::string ReplayKeeper::FileName(int stage, bool best) {
    char name[64];
    std::snprintf(name, sizeof name, "Replays/stage_%02d_%s.replay", stage, best ? "best" : "last");
    return name;
}

// _gc guards _fc and _ui, plain pointers to components of the same object, and is set only once
// both are found. When the game is gone or inactive, the attempt under way is dropped unsaved.
bool ReplayKeeper::FindGame() {
    if (GameController* gc = _gc.get(); gc && gc->gameObject()->activeInHierarchy()) return true;
    _gc = nullptr;
    _inAttempt = false;
    for (const auto& go : Engine::Get().objects()) {
        if (!go->activeInHierarchy()) continue;
        if (GameController* gc = go->GetComponent<GameController>()) {
            _fc = go->GetComponent<FloorController>();
            _ui = go->GetComponent<UIController>();
            if (!_fc || !_ui) return false;
            _gc = gc;
            // With the old state forgotten, floors that can already move start an attempt in this
            // same update.
            _moveWas = false;
            return true;
        }
    }
    return false;
}

void ReplayKeeper::OnUpdate() {
    if (!recorder || !FindGame()) return;
    const bool move = _fc->moveEnabled();
    // Control of the floors begins an attempt: a new stage, a retry, a reset.
    if (move && !_moveWas) {
        _inAttempt = true;
        _attempt = ReplayAttempt{};
        _attempt.stage = _gc->NowStage();
        // BeforeFrame has already counted the current frame, so its index is one less: with
        // frames() at 100, this is frame 99.
        _attempt.firstFrame = recorder->frames() - 1;
        _attemptStart = Engine::Get().time().sinceStart;
    }
    _moveWas = move;
    if (!_inAttempt) return;
    if (Visible(_ui->buttonNext)) {
        int stars = 0;
        for (const GameObject* star : _ui->resultList) stars += Visible(star) ? 1 : 0;
        Keep("cleared", stars);
    } else if (Visible(_ui->buttonRetry)) {
        Keep("fell", 0);
    }
}

void ReplayKeeper::Keep(const std::string& outcome, int stars) {
    // Cleared before any step that can fail, so a result button that stays visible does not bring
    // a new save on each update.
    _inAttempt = false;
    _attempt.outcome = outcome;
    _attempt.stars = stars;
    _attempt.seconds = Engine::Get().time().sinceStart - _attemptStart;
    const std::filesystem::path dir = Engine::Get().dataDir;
    if (dir.empty()) return;
    if (_runTooLong) return;
    Bytes run;
    try {
        run = recorder->Encode(_attempt);
    } catch (const ReplayError& e) {
        // Only a run from its start replays, so once it is too long no later attempt can be kept;
        // the files kept so far stay as they are.
        _runTooLong = true;
        Debug::LogError(std::string("[Replay] ") + e.what() + ": attempts are no longer kept");
        return;
    }
    const std::string last = (dir / FileName(_attempt.stage, false)).string();
    const std::string best = (dir / FileName(_attempt.stage, true)).string();
    try {
        std::filesystem::create_directories(std::filesystem::path(last).parent_path());
        ReplayFile::Save(last, run);
        auto it = _best.find(_attempt.stage);
        if (it == _best.end()) {
            std::optional<ReplayAttempt> kept;
            // A best file that cannot be read is replaced by this attempt.
            try {
                if (std::filesystem::exists(best)) kept = ReplayFile::Load(best).attempt;
            } catch (const ReplayError&) {
            }
            // An empty result is cached too, so a stage without a readable best file is not looked
            // up again.
            it = _best.emplace(_attempt.stage, kept).first;
        }
        if (!it->second || _attempt.BetterThan(*it->second)) {
            ReplayFile::Save(best, run);
            // Set only after Save returns, so a write that throws leaves the earlier record as the
            // one to beat.
            it->second = _attempt;
        }
    } catch (const std::exception& e) {
        Debug::LogError(std::string("[Replay] ") + e.what());
    }
}

}  // namespace pourpaw
