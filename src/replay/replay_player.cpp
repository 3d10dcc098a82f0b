#include "replay/replay_player.h"

#include <algorithm>

#include "platform/log.h"

namespace pourpaw {

ReplayPlayer::ReplayPlayer(ReplayFile file, bool quitAtEnd) : _file(std::move(file)), _quitAtEnd(quitAtEnd) {}

float ReplayPlayer::BeforeFrame(engine::Engine& engine, float unscaledDelta) {
    if (ended()) return 0;  // a frame past the end (the window shows the last one) runs no time
    (void)unscaledDelta;
    while (_next < _file.changes.size() && _file.changes[_next].frame <= _frame) ++_next;
    const FrameInput& in = _file.changes[_next - 1].input;
    in.ApplyTo(engine.input(), engine.screen());
    // Before this frame's pause is taken, as when the back end heard of it between frames.
    for (bool focused : in.focusChanges) engine.SetFocused(focused);
    ++_frame;
    if (ended()) {
        engine::Debug::Log("[Replay] end after " + std::to_string(_frame) + " frames");
        if (_quitAtEnd) engine.Quit();
    }
    return static_cast<float>(in.ticks / static_cast<double>(ReplayFile::TICKS_PER_SECOND));
}

bool ReplayPlayer::skipping() const {
    return _file.attempt && _frame < _file.attempt->firstFrame - LEAD_IN_FRAMES;
}

int ReplayPlayer::FramesThisTick() {
    if (ended()) return 0;
    if (skipping()) return SKIP_FRAMES;
    if (_paused) {
        if (_steps == 0) return 0;
        --_steps;
        return 1;
    }
    return _speed;
}

void ReplayPlayer::SetSpeed(int speed) {
    _speed = std::clamp(speed, 1, 4);
    _paused = false;
}

}  // namespace pourpaw
