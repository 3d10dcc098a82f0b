/*
 * Synthesises sounds from a JSON recipe into 16-bit mono clips. Load reads the file and passes the
 * JSON to Parse, which calls Synthesise for each sound. That parses all the voices first, because
 * the default clip length is the latest voice end, and then Render adds each voice into one float
 * buffer. Only the finished mix is limited and converted to integers. Errors raised through Fail
 * name the path of the bad value, which the where argument builds up on the way down.
 */
#include "platform/audio/sound_bank.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_parse.h"
#include "platform/services/file_io.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr float kTwoPi = 6.28318530717958647692f;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Times are in seconds, lowpass and vibrato in Hz. A 0 switches off attack, release, decay,
// lowpass or vibrato.
struct Voice {
    Wave wave = Wave::Sine;
    std::vector<float> notes;  // Hz per note, 0 for a rest
    float to = 0;              // slide target as a ratio of the note (1: none)
    float start = 0, step = 0, length = 0.2f, attack = 0.005f, release = 0.05f, decay = 0, gain = 0.5f;
    float lowpass = 0, vibrato = 0;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

// Only a missing key takes the fallback; a key of the wrong type, or a negative value, is an
// error. The fallback itself is not checked.
float Number(const json& v, const char* key, float fallback, const std::string& where) {
    auto it = v.find(key);
    if (it == v.end()) return fallback;
    if (!it->is_number()) Fail(where + "." + key, "expected a number");
    float x = it->get<float>();
    if (!std::isfinite(x) || x < 0) Fail(where + "." + key, "expected a number ≥ 0");
    return x;
}

Wave ParseWave(const json& v, const std::string& where) {
    static const std::pair<const char*, Wave> kWaves[] = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
        {"saw", Wave::Saw},   {"noise", Wave::Noise}};
    auto it = v.find("wave");
    if (it == v.end()) return Wave::Sine;
    if (it->is_string())
        for (auto& [name, wave] : kWaves)
            if (*it == name) return wave;
    Fail(where + ".wave", "expected sine, triangle, square, saw or noise");
}

Voice ParseVoice(const json& v, const std::string& where) {
    if (!v.is_object()) Fail(where, "expected an object");
    Voice voice;
    voice.wave = ParseWave(v, where);
    voice.start = Number(v, "start", 0, where);
    voice.length = Number(v, "length", 0.2f, where);
    if (voice.length <= 0) Fail(where + ".length", "expected a length above 0");
    // By default each note starts where the one before ends; a smaller step makes notes overlap,
    // and Render sums them.
    voice.step = Number(v, "step", voice.length, where);
    voice.attack = Number(v, "attack", 0.005f, where);
    // The default fade is at most half the voice: a length of 0.06 gives a release of 0.03, not
    // 0.05.
    voice.release = Number(v, "release", std::min(0.05f, voice.length * 0.5f), where);
    voice.decay = Number(v, "decay", 0, where);
    voice.gain = Number(v, "gain", 0.5f, where);
    voice.lowpass = Number(v, "lowpass", 0, where);
    voice.vibrato = Number(v, "vibrato", 0, where);
    if (auto notes = v.find("notes"); notes != v.end()) {
        if (!notes->is_string()) Fail(where + ".notes", "expected a string of notes");
        std::istringstream in(notes->get<std::string>());
        for (std::string n; in >> n;) {
            try {
                voice.notes.push_back(n == "-" ? 0.0f : NoteFrequency(n));
            } catch (const std::invalid_argument& e) {
                Fail(where + ".notes", e.what());
            }
        }
        if (voice.notes.empty()) Fail(where + ".notes", "no notes");
    } else {
        float f = Number(v, "freq", 440, where);
        if (f <= 0 && voice.wave != Wave::Noise) Fail(where + ".freq", "expected a frequency above 0");
        voice.notes.push_back(f);
    }
    // The recipe gives the slide target in Hz for the first note; as a ratio it applies to every
    // note. With notes "A4 A5" and a target of 220 the ratio is 0.5, so they end at 220 and 440
    // Hz. A base of 1 avoids dividing by zero when the first note is 0.
    float base = voice.notes.front() > 0 ? voice.notes.front() : 1;
    voice.to = v.contains("to") ? Number(v, "to", base, where) / base : 1.0f;
    return voice;
}

// Notes share one length and step is not negative, so the last note ends last: three notes from 0
// with step 0.1 and length 0.2 end at 0.4. ParseVoice guarantees at least one note.
float VoiceEnd(const Voice& v) {
    return v.start + v.step * static_cast<float>(v.notes.size() - 1) + v.length;
}

// A small fixed-seed generator: the same noise on every machine.
struct Noise {
    // The seed must not be 0, since shifting and xoring 0 yields 0 for ever.
    std::uint32_t state = 0x9E3779B9u;
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(state) / 2147483648.0f - 1.0f;
    }
};

// Each sample passes from oscillator to low-pass filter to envelope and is added to what mix
// already holds. Phase and filter restart with each note, while the noise runs on through the
// voice. Samples past the end of mix are dropped, so a short duration cuts notes off.
void Render(const Voice& v, std::vector<float>& mix, int rate) {
    Noise noise;
    const float dt = 1.0f / static_cast<float>(rate);
    const int noteSamples = static_cast<int>(v.length * static_cast<float>(rate));
    for (size_t n = 0; n < v.notes.size(); ++n) {
        const float f0 = v.notes[n];
        // Noise has no pitch, so it sounds even when its note is 0.
        if (f0 <= 0 && v.wave != Wave::Noise) continue;  // a rest
        const int first = static_cast<int>((v.start + v.step * static_cast<float>(n)) * static_cast<float>(rate));
        float phase = 0, low = 0;
        // A factor of 1 passes the signal unchanged; smaller ones follow it more slowly. At 22050
        // Hz, a cutoff of 1000 Hz gives about 0.25.
        const float lowK = v.lowpass > 0 ? 1 - std::exp(-kTwoPi * v.lowpass * dt) : 1;
        for (int i = 0; i < noteSamples && first + i < static_cast<int>(mix.size()); ++i) {
            const float t = static_cast<float>(i) * dt;
            const float u = t / v.length;
            // The slide is geometric, even to the ear: with a ratio of 0.5, the pitch half-way
            // through is 0.707 of the start.
            float f = f0 * std::pow(v.to, u);
            if (v.vibrato > 0) f *= 1 + 0.0145f * std::sin(kTwoPi * v.vibrato * t);
            // Summing the phase step by step keeps the wave continuous while slide and vibrato
            // change f; computing it as f * t would make it jump.
            phase += f * dt;
            phase -= std::floor(phase);
            float s = 0;
            switch (v.wave) {
                case Wave::Sine: s = std::sin(kTwoPi * phase); break;
                case Wave::Triangle: s = 4 * std::abs(phase - 0.5f) - 1; break;
                case Wave::Square: s = phase < 0.5f ? 0.6f : -0.6f; break;
                case Wave::Saw: s = (2 * phase - 1) * 0.7f; break;
                case Wave::Noise: s = noise.Next(); break;
            }
            low += (s - low) * lowK;
            float env = v.attack > 0 ? std::min(1.0f, t / v.attack) : 1.0f;
            const float left = v.length - t;
            if (v.release > 0 && left < v.release) env *= left / v.release;
            if (v.decay > 0) env *= std::exp(-t / v.decay);
            mix[static_cast<size_t>(first + i)] += low * env * v.gain;
        }
    }
}

SoundClip Synthesise(const json& sound, int rate, const std::string& where) {
    if (!sound.is_object()) Fail(where, "expected an object");
    auto voicesIt = sound.find("voices");
    if (voicesIt == sound.end() || !voicesIt->is_array() || voicesIt->empty())
        Fail(where + ".voices", "expected a list of voices");
    std::vector<Voice> voices;
    float end = 0;
    for (size_t i = 0; i < voicesIt->size(); ++i) {
        voices.push_back(ParseVoice((*voicesIt)[i], where + ".voices[" + std::to_string(i) + "]"));
        end = std::max(end, VoiceEnd(voices.back()));
    }
    const float duration = Number(sound, "duration", end, where);
    // The upper limit also bounds the buffer: 60 seconds at 48000 Hz is 2.88 million samples.
    if (duration <= 0 || duration > 60) Fail(where + ".duration", "expected 0 … 60 seconds");
    const float gain = Number(sound, "gain", 1, where);
    std::vector<float> mix(static_cast<size_t>(duration * static_cast<float>(rate)), 0.0f);
    for (const Voice& v : voices) Render(v, mix, rate);
    SoundClip clip;
    clip.sampleRate = rate;
    clip.samples.resize(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        // A soft limit instead of hard clipping where voices pile up.
        const float s = std::tanh(mix[i] * gain);
        // tanh stays within −1 … 1, so the result stays within ±32000 and fits 16 bits.
        clip.samples[i] = static_cast<std::int16_t>(std::lround(s * 32000.0f));
    }
    return clip;
}

}  // namespace

float NoteFrequency(std::string_view note) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    auto bad = [&] { return std::invalid_argument("'" + std::string(note) + "' is not a note like A4, C#5 or Eb3"); };
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') throw bad();
    int semitone = kSemitone[note[0] - 'A'];
    size_t i = 1;
    if (note[i] == '#') ++semitone, ++i;
    else if (note[i] == 'b') --semitone, ++i;
    // Exactly one octave digit must remain, so "A10" and "C##4" fail. The size test comes first,
    // so "A#" is rejected before note[i] is read past its end.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8') throw bad();
    // A4 gives (4 + 1) * 12 + 9 = 69 and so exactly 440 Hz; C#5 gives 73, four semitones up, about
    // 554.4 Hz.
    const int midi = (note[i] - '0' + 1) * 12 + semitone;
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

SoundBank SoundBank::Parse(const json& recipe, const std::string& where) {
    if (!recipe.is_object()) Fail(where, "expected an object");
    const float rate = Number(recipe, "sampleRate", 22050, where);
    if (rate < 8000 || rate > 48000) Fail(where + ".sampleRate", "expected 8000 … 48000");
    auto sounds = recipe.find("sounds");
    if (sounds == recipe.end() || !sounds->is_object()) Fail(where + ".sounds", "expected an object of sounds");
    SoundBank bank;
    for (auto it = sounds->begin(); it != sounds->end(); ++it)
        bank._clips.emplace(it.key(), Synthesise(it.value(), static_cast<int>(rate), where + ".sounds." + it.key()));
    return bank;
}

SoundBank SoundBank::Load(const std::filesystem::path& file) {
    constexpr std::size_t kMaxRecipeBytes = 1u << 20;
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = ReadWholeFile(file, kMaxRecipeBytes);
    } catch (const FileError& e) {
        throw std::runtime_error(std::string("cannot read the sound recipe: ") + e.what());
    }
    if (!bytes) throw std::runtime_error(file.string() + ": cannot open the sound recipe");
    try {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        return Parse(json(ParseJson(text, file.string())), file.string());
    } catch (const JsonParseError& e) {
        // Rethrown as the type Fail uses, so a caller handles bad syntax and bad values alike.
        throw std::runtime_error(e.what());
    }
}

// Null for an unknown name; otherwise the pointer leads into the bank and must not outlive it.
const SoundClip* SoundBank::Find(std::string_view name) const {
    auto it = _clips.find(name);
    return it == _clips.end() ? nullptr : &it->second;
}

}  // namespace engine
