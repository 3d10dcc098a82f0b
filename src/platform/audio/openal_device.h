// Sound through OpenAL 1.1 (OpenAL Soft on the desktop, the browser's own in the web build):
// one buffer per clip of the bank, a small pool of sources for effects and one looping
// source for the music. Plain OpenAL 1.1, no extensions.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/sound_bank.h"

namespace engine {

class OpenAlDevice final : public AudioDevice {
public:
    // Opens the default output device and uploads the bank; null when there is no device.
    static std::unique_ptr<OpenAlDevice> Open(const SoundBank& bank);
    ~OpenAlDevice() override;

    void PlayEffect(std::string_view name) override;
    void StartMusic(std::string_view name) override;
    void StopMusic() override;
    void SetMasterGain(float gain) override;

private:
    struct Handles;
    explicit OpenAlDevice(std::unique_ptr<Handles> handles);
    unsigned Buffer(std::string_view name);
    unsigned FreeSource();

    std::unique_ptr<Handles> _al;
    std::set<std::string, std::less<>> _reportedMissing;
};

// The device the window back end uses: OpenAL with the game's sounds, or silence (with one
// log line saying why) when the recipe or the sound device is missing.
std::unique_ptr<AudioDevice> OpenDefaultAudioDevice(const std::filesystem::path& assetDir);

}  // namespace engine
