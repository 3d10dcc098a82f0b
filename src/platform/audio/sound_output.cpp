#include "platform/audio/sound_output.h"

#include <cstdlib>
#include <system_error>

namespace engine {

bool HasPlaybackDevice(const std::filesystem::path& devSnd) {
    std::error_code ec;
    if (std::filesystem::exists(devSnd.parent_path() / "dsp", ec)) return true;
    for (std::filesystem::directory_iterator it(devSnd, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > 4 && name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
}

bool HasSoundServer(const char* pulseServer, const char* runtimeDir) {
    if (pulseServer && *pulseServer) return true;
    if (!runtimeDir || !*runtimeDir) return false;
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(runtimeDir) / "pulse" / "native", ec);
}

SoundOutput ChooseSoundOutput(bool playbackDevice, bool soundServer) {
    if (playbackDevice) return SoundOutput::Any;
    return soundServer ? SoundOutput::ServerOnly : SoundOutput::None;
}

SoundOutput PrepareSoundOutput() {
#if defined(__EMSCRIPTEN__)
    return SoundOutput::Any;  // the browser's own audio
#else
    const SoundOutput out = ChooseSoundOutput(HasPlaybackDevice("/dev/snd"),
                                              HasSoundServer(std::getenv("PULSE_SERVER"), std::getenv("XDG_RUNTIME_DIR")));
    // OpenAL Soft reads these when the first device opens; 0 keeps its own log off stderr
    // (the game reports a missing device itself). A value already set wins.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    if (out == SoundOutput::ServerOnly) setenv("ALSOFT_DRIVERS", "pulse", 0);
    return out;
#endif
}

}  // namespace engine
