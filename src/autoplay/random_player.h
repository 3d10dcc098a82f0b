// The random player's choices: from a seed, a run of segments — steer as the automatic player
// does, hold a swipe, tilt the device, or keep still — each for a random while, and now and
// then a press of one of the controls on the screen. The automatic player carries them out
// through the real input; every choice is logged with its game time, so that a failing seed
// can be read and replayed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/random.h"

namespace pourpaw {

class RandomPlayer {
public:
    struct Segment {
        enum class Kind { Steer, Swipe, Tilt, Wait };
        Kind kind = Kind::Steer;
        int horizontal = 0, vertical = 0;  // Swipe: -1, 0 or 1 on each axis (screen directions)
        float roll = 0, pitch = 0;         // Tilt: the wanted floor tilt, degrees
        double until = 0;                  // game time at which it ends
    };

    explicit RandomPlayer(std::uint64_t seed = 1);

    // The segment to play at game time `now`; a new one is drawn when the last has run out.
    const Segment& Current(double now);
    // Whether to press a control in this frame of `dt` seconds, and then which of those shown.
    bool PressNow(float dt);
    int PickControl(double now, const std::vector<std::string>& controls);

    std::uint64_t seed() const { return _seed; }
    const std::vector<std::string>& log() const { return _log; }  // "12.35 s: press Reset", …
    std::string LogText() const;                                  // the log, one line each

private:
    void Note(double now, const std::string& what);

    std::uint64_t _seed;
    engine::Random _random;
    Segment _segment;
    bool _started = false;
    std::vector<std::string> _log;
};

}  // namespace pourpaw
