// The audio service (volume, mute, the music loop moving between devices), the sound recipe
// and its synthesis, and the music player in a scene, all through the recording device.
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "game/sounds.h"
#include "platform/audio/audio_recorder.h"
#include "platform/audio/sound_bank.h"
#include "support/test_world.h"

namespace {

using namespace engine;
using Kind = AudioEvent::Kind;

// The service takes ownership of the recorder, so the raw pointer is read out before the move. It
// stays valid until the next SetDevice on the same service and must not be used after that.
AudioRecorder* Record(Audio& audio) {
    auto recorder = std::make_unique<AudioRecorder>();
    AudioRecorder* raw = recorder.get();
    audio.SetDevice(std::move(recorder));
    return raw;
}

TEST(Audio, VolumeIsClampedAndMutingSilencesEffectsButKeepsTheLoop) {
    Audio audio;
    AudioRecorder* rec = Record(audio);
    EXPECT_FLOAT_EQ(audio.Volume(), 1.0f);
    // Pairs of requested and stored volume: below 0 gives 0, above 1 gives 1, and values between
    // pass unchanged. The last pair leaves 0.25 in place, which the checks further down rely on.
    const std::pair<float, float> volumes[] = {{0.4f, 0.4f}, {-1.0f, 0.0f}, {7.0f, 1.0f}, {0.25f, 0.25f}};
    for (auto [asked, kept] : volumes) {
        audio.SetVolume(asked);
        EXPECT_FLOAT_EQ(audio.Volume(), kept);
        EXPECT_FLOAT_EQ(rec->masterGain(), kept);
    }
    // NaN has no place to be clamped to, so it is refused with an exception, and the volume set
    // before the call stays in force.
    EXPECT_THROW(audio.SetVolume(std::nanf("")), std::invalid_argument);
    EXPECT_FLOAT_EQ(audio.Volume(), 0.25f);

    audio.PlayMusic("music");
    audio.Play("collect");
    audio.SetMuted(true);
    EXPECT_TRUE(audio.Muted());
    EXPECT_FLOAT_EQ(rec->masterGain(), 0.0f);
    audio.Play("star");  // not heard, not sent
    audio.SetMuted(false);
    // Unmuting brings back the stored 0.25, so muting changes the device gain without overwriting
    // the volume.
    EXPECT_FLOAT_EQ(rec->masterGain(), 0.25f);
    audio.Play("grow");
    audio.SetVolume(0);
    audio.Play("shrink");  // volume 0 sends nothing either
    // "star" was played while muted and "shrink" at volume 0, so neither name reached the device.
    EXPECT_EQ(rec->Effects(), (std::vector<std::string>{"collect", "grow"}));
    // Three events are the music start, "collect" and "grow". A stop or a second start caused by
    // the mute would raise the count.
    ASSERT_EQ(rec->events().size(), 3u);
    EXPECT_EQ(rec->events()[0].kind, Kind::MusicStart);  // the loop never stopped for the mute
}

TEST(Audio, TheMusicLoopStartsOnceAndMovesToANewDevice) {
    Audio audio;
    AudioRecorder* first = Record(audio);
    audio.PlayMusic("music");
    audio.PlayMusic("music");  // already playing: no restart
    EXPECT_EQ(first->events().size(), 1u);
    // From here `first` dangles. The service remembers the running loop and starts it on the new
    // device by itself, so `second` has an event before anything is asked of it.
    AudioRecorder* second = Record(audio);  // the first device is gone now
    ASSERT_EQ(second->events().size(), 1u);
    EXPECT_EQ(second->events()[0].kind, Kind::MusicStart);
    EXPECT_EQ(second->events()[0].name, "music");
    audio.StopMusic();
    audio.StopMusic();
    // One start and one stop: the second StopMusic finds no loop running and sends nothing.
    EXPECT_EQ(second->events().size(), 2u);
    EXPECT_EQ(audio.music(), "");
    audio.SetDevice(nullptr);  // silence, not a crash
    audio.Play("collect");
}

TEST(SoundBank, TheRecipeMakesEveryGameSoundTheSameWayEachTime) {
    const auto file = std::filesystem::path(POURPAW_ASSET_DIR) / "sound" / "sounds.json";
    const SoundBank a = SoundBank::Load(file);
    const SoundBank b = SoundBank::Load(file);
    for (std::string_view name : pourpaw::Sounds::kAll) {
        SCOPED_TRACE(std::string(name));
        const SoundClip* clip = a.Find(name);
        ASSERT_NE(clip, nullptr);
        // The bounds catch a recipe whose lengths went wrong: an effect must last between 0.03 and
        // 1.5 seconds, while the music loop may run up to 30.
        EXPECT_GT(clip->seconds(), 0.03f);
        EXPECT_LT(clip->seconds(), name == pourpaw::Sounds::kMusic ? 30.0f : 1.5f);
        int peak = 0;
        // The sample is widened to int first, so even -32768 has a positive counterpart and both
        // arguments of std::max have the same type.
        for (std::int16_t s : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 3000) << "audible";
        // Two separate loads must agree sample for sample, so the synthesis may not depend on
        // unseeded randomness or on state left by an earlier load.
        EXPECT_EQ(clip->samples, b.Find(name)->samples);
    }
    // The loop is a whole number of beats (0.3 s), so it joins up without a gap.
    const SoundClip* music = a.Find(pourpaw::Sounds::kMusic);
    // The small shift guards against rounding just below a multiple: 9.59999 s alone would leave a
    // remainder near 0.3, but 9.60009 leaves about 0.0001 and passes.
    EXPECT_NEAR(std::fmod(music->seconds() + 0.0001f, 0.3f), 0.0f, 0.001f);
}

TEST(SoundBank, BadRecipesSayWhereAndWhat) {
    const std::pair<const char*, const char*> cases[] = {
        {R"([])", "r: expected an object"},
        {R"({"sounds": 3})", "r.sounds: expected an object of sounds"},
        {R"({"sounds": {"a": {"voices": []}}})", "r.sounds.a.voices: expected a list of voices"},
        {R"({"sounds": {"a": {"voices": [{"wave": "piano"}]}}})", "r.sounds.a.voices[0].wave: expected sine"},
        {R"({"sounds": {"a": {"voices": [{"length": -1}]}}})", "r.sounds.a.voices[0].length: expected a number"},
        {R"({"sounds": {"a": {"voices": [{"notes": "C4 H4"}]}}})", "r.sounds.a.voices[0].notes: 'H4' is not a note"},
        {R"({"sounds": {"a": {"duration": 100, "voices": [{}]}}})", "r.sounds.a.duration: expected 0 … 60 seconds"},
        {R"({"sampleRate": 100, "sounds": {}})", "r.sampleRate: expected 8000 … 48000"},
    };
    // The "r" handed to Parse is the name that opens the reported path. The message is searched
    // for as a part of the text, so wording that follows it may change freely.
    for (auto [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            SoundBank::Parse(nlohmann::json::parse(text), "r");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(SoundBank::Load("/nonexistent/sounds.json"), std::runtime_error);
}

TEST(SoundBank, NotesAndFrequencies) {
    const std::pair<const char*, float> notes[] = {{"A4", 440.0f}, {"A5", 880.0f}, {"C4", 261.63f},
                                                   {"C#4", 277.18f}, {"Eb3", 155.56f}, {"G2", 98.0f}};
    for (auto [note, hz] : notes) EXPECT_NEAR(NoteFrequency(note), hz, 0.02f) << note;
    // Rejected are an empty text, a missing octave, a lower-case letter, a letter outside the
    // scale, a two-digit octave and a negative one.
    for (const char* bad : {"", "A", "a4", "H4", "A#", "A10", "Ab-1"}) EXPECT_THROW(NoteFrequency(bad), std::invalid_argument) << bad;
    // A 440 Hz sine at 22050 Hz crosses zero about 880 times a second.
    SoundBank bank = SoundBank::Parse(
        nlohmann::json::parse(R"({"sounds": {"a": {"voices": [{"notes": "A4", "length": 1, "release": 0}]}}})"), "r");
    const auto& s = bank.Find("a")->samples;
    ASSERT_EQ(s.size(), 22050u);
    int crossings = 0;
    // A crossing is a change of sign between neighbours, with zero counted as positive. One second
    // of 440 Hz has two per period, hence 880, and the tolerance covers the ends.
    for (size_t i = 1; i < s.size(); ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    EXPECT_NEAR(crossings, 880, 4);
}

TEST(MusicPlayer, PlaysWhileItsObjectIsActive) {
    pourpaw::test::TestWorld w;
    AudioRecorder* rec = Record(w.engine().audio());
    w.LoadText(R"({"objects": [{"name": "Music", "components": {"MusicPlayer": {"music": "music"}}}]})");
    w.Step();
    EXPECT_EQ(w.engine().audio().music(), "music");
    w.Find("/Music")->SetActive(false);
    EXPECT_EQ(w.engine().audio().music(), "");
    w.Find("/Music")->SetActive(true);
    // The events are start, stop, start. No step runs after the SetActive calls, so the player
    // must react inside them, and the last event carries the current frame.
    ASSERT_EQ(rec->events().size(), 3u);
    EXPECT_EQ(rec->events()[1].kind, Kind::MusicStop);
    EXPECT_EQ(rec->events()[2].kind, Kind::MusicStart);
    EXPECT_EQ(rec->events()[2].frame, w.frame());
}

}  // namespace
