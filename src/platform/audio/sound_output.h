// Which sound output the desktop has, looked at before OpenAL opens a device: OpenAL Soft's ALSA
// back end prints a screen of ALSA errors on stderr on a machine without a sound card (a server,
// a container, a virtual display). When there is neither a playback device nor a sound server
// the game plays silently without opening OpenAL; with only a server, OpenAL is told to use it
// and not to probe ALSA. Settings the player made in the environment are kept.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

enum class SoundOutput {
    Any,         // a playback device: OpenAL picks its back end as usual
    ServerOnly,  // no device of our own, but a sound server (PulseAudio or PipeWire) to play through
    None,        // nothing to play through
};

// A playback device under `devSnd` (ALSA's pcmC<card>D<device>p nodes) or an OSS `dsp` beside it.
bool HasPlaybackDevice(const std::filesystem::path& devSnd);
// A sound server: PULSE_SERVER set, or a server socket in the user's runtime directory.
bool HasSoundServer(const char* pulseServer, const char* runtimeDir);
SoundOutput ChooseSoundOutput(bool playbackDevice, bool soundServer);

// Looks at this machine and sets OpenAL Soft's environment for the choice (quiet logging; only
// the server back end when there is no device), unless the player set those already.
SoundOutput PrepareSoundOutput();

}  // namespace engine
