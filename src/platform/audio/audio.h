// The engine's audio service: one-shot effects by name, one music loop, a master volume and
// a mute switch. The service only decides what is heard; an AudioDevice makes the sound
// (OpenAL in the window and the browser, nothing headless, a recorder in tests).
//
// Effects asked for while muted or at volume 0 are not sent to the device at all; the music
// loop keeps running silently, so unmuting picks it up where it is.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Where sounds go. Gains are 0 … 1; the master gain scales everything playing.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void PlayEffect(std::string_view name) = 0;
    virtual void StartMusic(std::string_view name) = 0;  // loops until StopMusic
    virtual void StopMusic() = 0;
    virtual void SetMasterGain(float gain) = 0;
};

// Discards everything: headless runs and machines without a sound device.
class NullAudioDevice final : public AudioDevice {
public:
    void PlayEffect(std::string_view) override {}
    void StartMusic(std::string_view) override {}
    void StopMusic() override {}
    void SetMasterGain(float) override {}
};

class Audio {
public:
    Audio();
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    void Play(std::string_view name);       // a one-shot effect ("collect", "button", …)
    void PlayMusic(std::string_view name);  // starts the loop (no restart if it already plays)
    void StopMusic();
    const std::string& music() const { return _music; }  // empty when no loop plays

    // 0 … 1 (out-of-range values are clamped); NaN throws std::invalid_argument.
    void SetVolume(float volume);
    float Volume() const { return _volume; }
    void SetMuted(bool muted);
    bool Muted() const { return _muted; }

    // Hands the sound to another device (the loop playing moves with it); null means silence.
    void SetDevice(std::unique_ptr<AudioDevice> device);
    AudioDevice& device() { return *_device; }

private:
    float MasterGain() const { return _muted ? 0.0f : _volume; }

    std::unique_ptr<AudioDevice> _device;
    std::string _music;
    float _volume = 1.0f;
    bool _muted = false;
};

}  // namespace engine
