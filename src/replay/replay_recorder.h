// Records every frame's length and input while the game runs (a FrameFilter on the engine).
// Frame lengths are rounded to whole ticks first, and the game runs on the rounded length,
// so that what is recorded is exactly what the game saw.
#pragma once

#include <optional>

#include "platform/engine.h"
#include "replay/replay_file.h"

namespace pourpaw {

class ReplayRecorder final : public engine::FrameFilter {
public:
    ReplayRecorder(std::uint64_t seed, std::string scene);

    float BeforeFrame(engine::Engine& engine, float unscaledDelta) override;

    long long frames() const { return _file.frames; }
    // The run so far, optionally marked with one of its attempts.
    ReplayFile Snapshot(std::optional<ReplayAttempt> attempt = std::nullopt) const;

    // The recorder set on the engine, if any.
    static ReplayRecorder* Of(engine::Engine& engine);

private:
    ReplayFile _file;
};

}  // namespace pourpaw
