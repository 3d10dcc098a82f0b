/*
 * Keeps the wanted loop, volume and mute state here, apart from the device that makes them heard,
 * so that a replacement device can be brought to the same state. Volume and mute reach the device
 * as one combined gain.
 */
#include "platform/audio/audio.h"

#include <cmath>
#include <stdexcept>

namespace engine {

Audio::Audio() : _device(std::make_unique<NullAudioDevice>()) {}
Audio::~Audio() = default;

void Audio::Play(std::string_view name) {
    if (MasterGain() <= 0) return;
    _device->PlayEffect(name);
}

void Audio::PlayMusic(std::string_view name) {
    if (_music == name) return;
    _music = name;
    _device->StartMusic(name);
}

void Audio::StopMusic() {
    if (_music.empty()) return;
    _music.clear();
    _device->StopMusic();
}

void Audio::SetVolume(float volume) {
    if (std::isnan(volume)) throw std::invalid_argument("Audio::SetVolume: the volume is not a number");
    _volume = volume < 0 ? 0.0f : volume > 1 ? 1.0f : volume;
    _device->SetMasterGain(MasterGain());
}

void Audio::SetMuted(bool muted) {
    _muted = muted;
    _device->SetMasterGain(MasterGain());
}

// The new device gets its gain before the loop starts, so music does not begin at the wrong
// loudness.
void Audio::SetDevice(std::unique_ptr<AudioDevice> device) {
    if (_device && !_music.empty()) _device->StopMusic();
    _device = device ? std::move(device) : std::make_unique<NullAudioDevice>();
    _device->SetMasterGain(MasterGain());
    if (!_music.empty()) _device->StartMusic(_music);
}

}  // namespace engine
