// What the desktop plays through: a playback device, only a sound server, or nothing (then the
// game stays silent without opening OpenAL, so no ALSA errors reach stderr).
#include "platform/audio/sound_output.h"

#include <gtest/gtest.h>

#include <fstream>

namespace engine {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("pourpaw_sound_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::create_directories(path / "dev" / "snd"); }
    ~TempDir() { fs::remove_all(path); }
    void Touch(const fs::path& p) const { std::ofstream(path / p).put('x'); }
};

TEST(SoundOutput, PlaybackNodesServersAndNothing) {
    TempDir t;
    const fs::path snd = t.path / "dev" / "snd";
    EXPECT_FALSE(HasPlaybackDevice(snd)) << "empty";
    t.Touch("dev/snd/controlC0");
    t.Touch("dev/snd/pcmC0D0c");  // a capture node is no output
    t.Touch("dev/snd/timer");
    EXPECT_FALSE(HasPlaybackDevice(snd));
    t.Touch("dev/snd/pcmC0D3p");
    EXPECT_TRUE(HasPlaybackDevice(snd));
    EXPECT_FALSE(HasPlaybackDevice(t.path / "no" / "such")) << "a missing folder is no device";

    EXPECT_TRUE(HasSoundServer("unix:/run/pulse", nullptr));
    EXPECT_FALSE(HasSoundServer("", ""));
    EXPECT_FALSE(HasSoundServer(nullptr, t.path.c_str()));
    fs::create_directories(t.path / "pulse");
    t.Touch("pulse/native");
    EXPECT_TRUE(HasSoundServer(nullptr, t.path.c_str()));

    EXPECT_EQ(ChooseSoundOutput(true, false), SoundOutput::Any);
    EXPECT_EQ(ChooseSoundOutput(true, true), SoundOutput::Any);
    EXPECT_EQ(ChooseSoundOutput(false, true), SoundOutput::ServerOnly);
    EXPECT_EQ(ChooseSoundOutput(false, false), SoundOutput::None);
}

}  // namespace
}  // namespace engine
