// How long each window frame is in game terms. Frames follow the wall clock, or a fixed
// step when a run is measured in game time (--seconds). While paused (minimised, focus
// lost) no frames run, and the first frame after a pause is empty, so the time spent away
// never reaches the game.
#pragma once

#include <optional>

namespace pourpaw::gl {

class FramePacer {
public:
    explicit FramePacer(std::optional<double> fixedStep = std::nullopt) : _fixed(fixedStep) {}

    void SetPaused(bool paused);
    bool paused() const { return _paused; }
    // The length of a frame starting at wall time `now` (seconds), or none while paused.
    std::optional<double> Next(double now);
    // Frames that follow the clock start at most this often (when vsync is not honoured the
    // window would otherwise draw as fast as the machine goes); 0 lifts the cap.
    void SetMinimumInterval(double seconds) { _minInterval = seconds; }
    // How long to wait at `now` before the next frame may start (0: start now).
    double WaitBefore(double now) const;

private:
    std::optional<double> _fixed;
    std::optional<double> _last;
    double _minInterval = 0;
    bool _paused = false;
};

}  // namespace pourpaw::gl
