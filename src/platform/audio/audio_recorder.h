// A device that keeps a list of what it was asked to play, with the engine's time and frame
// then: tests check which sounds fire, and when.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio.h"

namespace engine {

struct AudioEvent {
    enum class Kind { Effect, MusicStart, MusicStop };
    Kind kind = Kind::Effect;
    std::string name;          // empty for MusicStop
    double time = 0;           // the engine's scaled seconds since start
    std::uint64_t frame = 0;   // the engine's frame count
};

class AudioRecorder final : public AudioDevice {
public:
    void PlayEffect(std::string_view name) override { Add(AudioEvent::Kind::Effect, name); }
    void StartMusic(std::string_view name) override { Add(AudioEvent::Kind::MusicStart, name); }
    void StopMusic() override { Add(AudioEvent::Kind::MusicStop, {}); }
    void SetMasterGain(float gain) override { _gain = gain; }

    const std::vector<AudioEvent>& events() const { return _events; }
    std::vector<std::string> Effects() const;  // effect names, in order
    int Count(std::string_view effect) const;
    float masterGain() const { return _gain; }
    void Clear() { _events.clear(); }

private:
    void Add(AudioEvent::Kind kind, std::string_view name);
    std::vector<AudioEvent> _events;
    float _gain = 1;
};

}  // namespace engine
