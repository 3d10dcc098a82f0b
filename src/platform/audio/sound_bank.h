// The game's sounds, synthesised from a recipe file (assets/sound/sounds.json) when the
// audio device opens: the recipe is the source, the samples are made the same way on every
// machine (the noise has a fixed seed). Each sound is a mix of voices; a voice is one
// waveform playing a frequency (sliding to another) or a string of notes, with an envelope.
//
//   "collect": { "gain": 0.6, "voices": [
//       { "wave": "sine", "notes": "E6 B6", "step": 0.06, "length": 0.12, "decay": 0.05 } ] }
//
// Voice fields: wave (sine, triangle, square, saw, noise), freq (Hz) and to (Hz at the end
// of each note), or notes ("C4 Eb4 - G4", "-" a rest) with step (seconds from one note to
// the next, default length); start (s), length (s per note), attack (s), release (s, a
// linear fade at the note's end), decay (s, an exponential fall), gain, lowpass (Hz),
// vibrato (Hz, a depth of a quarter tone). A sound's duration is where its last voice ends,
// unless "duration" says otherwise (music loops set it to a whole number of bars).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

struct SoundClip {
    std::vector<std::int16_t> samples;  // mono
    int sampleRate = 22050;
    float seconds() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
};

class SoundBank {
public:
    // Both throw std::runtime_error naming the file (or `where`) and the JSON location.
    static SoundBank Load(const std::filesystem::path& file);
    static SoundBank Parse(const nlohmann::json& recipe, const std::string& where);

    const SoundClip* Find(std::string_view name) const;
    const std::map<std::string, SoundClip, std::less<>>& clips() const { return _clips; }

private:
    std::map<std::string, SoundClip, std::less<>> _clips;
};

// The frequency of a note name ("A4" = 440 Hz, "C#5", "Eb3"); throws on anything else.
float NoteFrequency(std::string_view note);

}  // namespace engine
