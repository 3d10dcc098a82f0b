#include "replay/replay_recorder.h"

#include <cmath>

namespace pourpaw {

ReplayRecorder::ReplayRecorder(std::uint64_t seed, std::string scene) {
    _file.seed = seed;
    _file.scene = std::move(scene);
}

float ReplayRecorder::BeforeFrame(engine::Engine& engine, float unscaledDelta) {
    constexpr double tick = ReplayFile::TICKS_PER_SECOND;
    const double ticks = std::nearbyint(std::fmax(0.0, static_cast<double>(unscaledDelta)) * tick);
    FrameInput f = FrameInput::From(engine.input(), engine.screen());
    f.ticks = static_cast<int>(std::fmin(ticks, tick * 10));
    if (_file.changes.empty() || f.ticks != _file.changes.back().input.ticks ||
        !f.SameInput(_file.changes.back().input))
        _file.changes.push_back({_file.frames, std::move(f)});
    ++_file.frames;
    return static_cast<float>(_file.changes.back().input.ticks / tick);
}

ReplayFile ReplayRecorder::Snapshot(std::optional<ReplayAttempt> attempt) const {
    ReplayFile copy = _file;
    copy.attempt = std::move(attempt);
    return copy;
}

ReplayRecorder* ReplayRecorder::Of(engine::Engine& engine) { return dynamic_cast<ReplayRecorder*>(engine.frameFilter()); }

}  // namespace pourpaw
