// Plays a replay back: before every frame it puts the recorded frame length and input in
// place of the live ones, so the game runs exactly as it did. In the window the speed (1×,
// 2×, 4×), a pause and single steps are set here and read by the back end through
// FramesThisTick; a replay of an attempt runs quickly through the frames before it.
#pragma once

#include "platform/engine.h"
#include "replay/replay_file.h"

namespace pourpaw {

class ReplayPlayer final : public engine::FrameFilter {
public:
    // quitAtEnd: the program ends after the last frame (headless); otherwise it pauses there.
    ReplayPlayer(ReplayFile file, bool quitAtEnd);

    float BeforeFrame(engine::Engine& engine, float unscaledDelta) override;

    // Engine frames the window should run in its next frame: 0 paused or at the end, the
    // speed otherwise, and a large number while skipping to the attempt.
    int FramesThisTick();
    bool skipping() const;
    bool ended() const { return _frame >= _file.frames; }
    long long frame() const { return _frame; }
    const ReplayFile& file() const { return _file; }

    void SetSpeed(int speed);  // 1, 2 or 4
    int speed() const { return _speed; }
    void TogglePause() { _paused = !_paused; }
    bool paused() const { return _paused; }
    void Step() { _paused = true, ++_steps; }

    // The playback seen from an attempt starts this many frames before the player got control,
    // so the stage's opening is seen too.
    static constexpr long long LEAD_IN_FRAMES = 180;
    static constexpr int SKIP_FRAMES = 1 << 20;

private:
    ReplayFile _file;
    bool _quitAtEnd;
    long long _frame = 0;
    size_t _next = 0;  // the next change to apply
    int _speed = 1;
    bool _paused = false;
    int _steps = 0;
};

}  // namespace pourpaw
