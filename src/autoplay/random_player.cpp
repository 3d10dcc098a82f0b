#include "autoplay/random_player.h"

#include <cstdio>

namespace pourpaw {

namespace {

// Presses per second of game time, on average: often enough to land in every phase of a
// stage (the shortest, the camera's 0.5 s moves, included) many times per seed.
constexpr float kPressesPerSecond = 0.4f;

std::string Fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

RandomPlayer::RandomPlayer(std::uint64_t seed) : _seed(seed), _random(seed) {}

void RandomPlayer::Note(double now, const std::string& what) { _log.push_back(Fixed(now, 2) + " s: " + what); }

const RandomPlayer::Segment& RandomPlayer::Current(double now) {
    if (_started && now < _segment.until) return _segment;
    _started = true;
    using Kind = Segment::Kind;
    Segment s;
    // Steering gets the largest share so that the cat gets on: to the goal, the pan, the
    // serve and the result, where the other segments and the presses then fall too.
    const float pick = _random.value();
    float seconds = 0;
    if (pick < 0.45f) {
        s.kind = Kind::Steer;
        seconds = _random.Range(2.0f, 20.0f);
        Note(now, "steer for " + Fixed(seconds, 1) + " s");
    } else if (pick < 0.7f) {
        s.kind = Kind::Swipe;
        s.horizontal = _random.Range(-1, 2);
        s.vertical = _random.Range(-1, 2);
        seconds = _random.Range(0.05f, 3.0f);
        Note(now, "swipe " + std::to_string(s.horizontal) + "," + std::to_string(s.vertical) + " for " +
                      Fixed(seconds, 2) + " s");
    } else if (pick < 0.85f) {
        s.kind = Kind::Tilt;
        s.roll = _random.Range(-15.0f, 15.0f);
        s.pitch = _random.Range(-15.0f, 15.0f);
        seconds = _random.Range(0.2f, 4.0f);
        Note(now, "tilt " + Fixed(s.roll, 1) + "," + Fixed(s.pitch, 1) + " for " + Fixed(seconds, 2) + " s");
    } else {
        s.kind = Kind::Wait;
        seconds = _random.Range(0.02f, 4.0f);
        Note(now, "wait " + Fixed(seconds, 2) + " s");
    }
    s.until = now + seconds;
    _segment = s;
    return _segment;
}

bool RandomPlayer::PressNow(float dt) { return _random.value() < kPressesPerSecond * dt; }

int RandomPlayer::PickControl(double now, const std::vector<std::string>& controls) {
    if (controls.empty()) return -1;
    const int i = _random.Range(0, static_cast<int>(controls.size()));
    Note(now, "press " + controls[static_cast<size_t>(i)]);
    return i;
}

std::string RandomPlayer::LogText() const {
    std::string out;
    for (const std::string& line : _log) out += line + "\n";
    return out;
}

}  // namespace pourpaw
