/*
 * Turns effect and music requests into OpenAL calls. OpenDefaultAudioDevice loads the recipe,
 * checks for an output and calls Open, which creates the context, uploads the clips as buffers and
 * makes the sources. Playing then only looks a buffer up by name and attaches it to a source.
 * Failure to open gives a null pointer, which Audio::SetDevice turns into silence.
 */
#include "platform/audio/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <map>

#include "platform/audio/sound_output.h"
#include "platform/log.h"

namespace engine {

namespace {
constexpr int kEffectSources = 12;  // effects heard at once; the oldest is cut after that
}

struct OpenAlDevice::Handles {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // The transparent comparison lets Buffer look up a string_view without building a string.
    std::map<std::string, ALuint, std::less<>> buffers;
    std::vector<ALuint> effectSources;
    ALuint musicSource = 0;
    size_t nextSource = 0;
};

// Cleanup has two stages: until the context is current, a failure releases the handles by hand;
// after that, returning null destroys self, whose destructor relies on a current context.
std::unique_ptr<OpenAlDevice> OpenAlDevice::Open(const SoundBank& bank) {
    auto h = std::make_unique<Handles>();
    h->device = alcOpenDevice(nullptr);
    if (!h->device) return nullptr;
    h->context = alcCreateContext(h->device, nullptr);
    if (!h->context || !alcMakeContextCurrent(h->context)) {
        if (h->context) alcDestroyContext(h->context);
        alcCloseDevice(h->device);
        return nullptr;
    }
    // From here on the device's destructor releases whatever was made.
    std::unique_ptr<OpenAlDevice> self(new OpenAlDevice(std::move(h)));
    Handles& al = *self->_al;
    for (const auto& [name, clip] : bank.clips()) {
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        // OpenAL copies the samples, so the bank may be destroyed once Open has returned.
        alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(),
                     static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
        al.buffers.emplace(name, buffer);
    }
    al.effectSources.resize(kEffectSources);
    alGenSources(kEffectSources, al.effectSources.data());
    alGenSources(1, &al.musicSource);
    alSourcei(al.musicSource, AL_LOOPING, AL_TRUE);
    alSourcef(al.musicSource, AL_GAIN, 0.45f);  // the loop sits under the effects
    // OpenAL holds the first error until it is read, so this one check covers the uploads and
    // source calls above.
    if (alGetError() != AL_NO_ERROR) {
        Debug::LogError("Audio: OpenAL could not set up the sounds; playing silently");
        return nullptr;
    }
    return self;
}

OpenAlDevice::OpenAlDevice(std::unique_ptr<Handles> handles) : _al(std::move(handles)) {}

// The order matters: a buffer still attached to a source cannot be deleted, so the sources go
// first. The context stops being current before it is destroyed, and the device closes last.
OpenAlDevice::~OpenAlDevice() {
    alSourceStopv(static_cast<ALsizei>(_al->effectSources.size()), _al->effectSources.data());
    alSourceStop(_al->musicSource);
    alDeleteSources(static_cast<ALsizei>(_al->effectSources.size()), _al->effectSources.data());
    alDeleteSources(1, &_al->musicSource);
    for (auto& [name, buffer] : _al->buffers) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(_al->context);
    alcCloseDevice(_al->device);
}

// An unknown name gives 0, which is not the name of a real buffer in OpenAL; it is logged the
// first time only.
unsigned OpenAlDevice::Buffer(std::string_view name) {
    auto it = _al->buffers.find(name);
    if (it != _al->buffers.end()) return it->second;
    if (_reportedMissing.emplace(name).second) Debug::LogError("Audio: no sound named '" + std::string(name) + "'");
    return 0;
}

unsigned OpenAlDevice::FreeSource() {
    for (ALuint s : _al->effectSources) {
        ALint state = 0;
        alGetSourcei(s, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) return s;
    }
    // All busy: cut the one started longest ago.
    ALuint s = _al->effectSources[_al->nextSource];
    _al->nextSource = (_al->nextSource + 1) % _al->effectSources.size();
    alSourceStop(s);
    return s;
}

void OpenAlDevice::PlayEffect(std::string_view name) {
    const ALuint buffer = Buffer(name);
    if (!buffer) return;
    const ALuint s = FreeSource();
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(s);
}

void OpenAlDevice::StartMusic(std::string_view name) {
    const ALuint buffer = Buffer(name);
    // Stopping comes before the name check, so an unknown name leaves silence instead of the
    // earlier loop. OpenAL also refuses a new buffer on a source that is playing.
    alSourceStop(_al->musicSource);
    if (!buffer) return;
    alSourcei(_al->musicSource, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(_al->musicSource);
}

void OpenAlDevice::StopMusic() { alSourceStop(_al->musicSource); }

// The listener's gain multiplies each source's own gain: at a master gain of 0.5 the music plays
// at 0.5 × 0.45 = 0.225.
void OpenAlDevice::SetMasterGain(float gain) { alListenerf(AL_GAIN, gain); }

std::unique_ptr<AudioDevice> OpenDefaultAudioDevice(const std::filesystem::path& assetDir) {
    SoundBank bank;
    try {
        bank = SoundBank::Load(assetDir / "sound" / "sounds.json");
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Audio: ") + e.what() + "; playing silently");
        return nullptr;
    }
    if (PrepareSoundOutput() != SoundOutput::None) {
        if (auto device = OpenAlDevice::Open(bank)) return device;
    }
    Debug::Log("Audio: no sound device; playing silently");
    return nullptr;
}

}  // namespace engine
