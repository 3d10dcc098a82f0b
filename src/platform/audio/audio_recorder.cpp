/*
 * Appends an event for each play, start or stop request in call order and answers the effect
 * queries by filtering that list, so music events do not count as effects.
 */
#include "platform/audio/audio_recorder.h"

#include <algorithm>

#include "platform/engine.h"

namespace engine {

void AudioRecorder::Add(AudioEvent::Kind kind, std::string_view name) {
    AudioEvent e{kind, std::string(name)};
    // Recording also works with no engine running; time and frame then stay 0.
    if (Engine::Exists()) {
        e.time = Engine::Get().time().sinceStart;
        e.frame = Engine::Get().time().frameCount;
    }
    _events.push_back(std::move(e));
}

std::vector<std::string> AudioRecorder::Effects() const {
    std::vector<std::string> out;
    for (const AudioEvent& e : _events)
        if (e.kind == AudioEvent::Kind::Effect) out.push_back(e.name);
    return out;
}

int AudioRecorder::Count(std::string_view effect) const {
    return static_cast<int>(std::count_if(_events.begin(), _events.end(), [&](const AudioEvent& e) {
        return e.kind == AudioEvent::Kind::Effect && e.name == effect;
    }));
}

}  // namespace engine
