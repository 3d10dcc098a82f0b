/*
 * Turns wall-clock readings into frame lengths: Next records when a frame starts, and WaitBefore
 * measures the minimum interval from that record.
 */
#include "app/gl/frame_pacer.h"

namespace pourpaw::gl {

void FramePacer::SetPaused(bool paused) {
    if (paused && !_paused) _last.reset();  // forget the clock: the pause must not count
    _paused = paused;
}

std::optional<double> FramePacer::Next(double now) {
    if (_paused) return std::nullopt;
    if (_fixed) return *_fixed;
    double dt = _last ? now - *_last : 0.0;
    _last = now;
    return dt < 0 ? 0.0 : dt;
}

double FramePacer::WaitBefore(double now) const {
    if (_fixed || _paused || !_last) return 0;
    // With a last start of 10.0, an interval of 0.02 and now at 10.005, the wait is 0.015.
    double wait = *_last + _minInterval - now;
    return wait > 0 ? wait : 0;
}

}  // namespace pourpaw::gl
