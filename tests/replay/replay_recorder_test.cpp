#include "replay/replay_recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "save/data_compressor.h"

namespace pourpaw {
namespace {

using engine::Touch;
using engine::TouchPhase;

// What a person gives the game in frame i: a finger dragging every frame for ten seconds, then
// lifted for two; the mouse on the finger; the device slowly tilted; frame lengths jittering
// around 1/60 s, steady while the finger is up (so some frames change nothing); now and then a
// key and a lost focus.
FrameInput Fed(int i) {
    FrameInput f;
    f.width = 450;
    f.height = 800;
    const bool held = i % 720 < 600;
    f.ticks = held ? 78 + (i * 7919 % 5) : 80;
    f.gravity = {std::round(100 * std::sin(i * 0.002f)) / 100, 0, -1};
    const auto at = [](int k) {
        return engine::Vector2{std::round(225 + 120 * std::sin(k * 0.05f)), std::round(400 + 60 * std::cos(k * 0.031f))};
    };
    if (held) {
        const engine::Vector2 p = at(i), before = at(i - 1);
        f.touches = {Touch{0, p, {p.x - before.x, p.y - before.y}, TouchPhase::Moved}};
        f.mousePosition = p;
        f.mouseHeld = 1;
    }
    if (i % 1000 == 999) f.keys = {engine::KeyCode::Escape};
    if (i % 1500 == 1499) f.focusChanges = {false, true};
    return f;
}

// The run in effect at each frame of a decoded replay.
const FrameInput& At(const ReplayFile& r, long long frame, size_t& next) {
    while (next < r.changes.size() && r.changes[next].frame <= frame) ++next;
    return r.changes[next - 1].input;
}

// A long run with the input changing nearly every frame: the recorder holds it compressed, a
// file of it is the one text the encoder writes for it, and every frame reads back as fed.
TEST(ReplayRecorderTest, ALongRunIsHeldCompressedAndReadsBackFrameByFrame) {
    constexpr int kFrames = 60 * 60 * 20;  // twenty minutes at 60 fps
    ReplayRecorder recorder(7, "GameScene");
    {
        engine::Engine engine;
        engine.SetFrameFilter(&recorder);
        for (int i = 0; i < kFrames; ++i) {
            const FrameInput f = Fed(i);
            f.ApplyTo(engine.input(), engine.screen());
            for (bool focused : f.focusChanges) engine.SetFocused(focused);
            engine.Frame(static_cast<float>(f.ticks / double(ReplayFile::TICKS_PER_SECOND)));
        }
    }
    ASSERT_EQ(recorder.frames(), kFrames);

    const ReplayAttempt attempt{4, 61000, "cleared", 3, 48.5};
    const Bytes file = recorder.Encode(attempt);
    const ReplayFile back = ReplayFile::Decode(file);
    EXPECT_EQ(back.seed, 7u);
    EXPECT_EQ(back.scene, "GameScene");
    EXPECT_EQ(back.frames, kFrames);
    ASSERT_TRUE(back.attempt);
    EXPECT_EQ(back.attempt->firstFrame, 61000);
    size_t next = 0;
    for (int i = 0; i < kFrames; ++i) {
        const FrameInput& in = At(back, i, next);
        const FrameInput fed = Fed(i);
        ASSERT_TRUE(in.ticks == fed.ticks && in.SameInput(fed)) << "frame " << i;
    }
    // The members join into exactly the text the whole-file encoder writes for the same run.
    const Bytes text = DataCompressor::Decompress(file);
    ASSERT_GT(text.size(), 4 * ReplayRecorder::BLOCK_BYTES) << "the run should span several blocks";
    EXPECT_EQ(std::string(text.begin(), text.end()), back.EncodeText());

    // Held: the compressed run and one open block, far below the run as a list of changes (the
    // changes and their touch lists, without the list's own slack).
    size_t asChanges = 0;
    for (const ReplayFile::Change& c : back.changes)
        asChanges += sizeof c + c.input.touches.size() * sizeof(Touch) + c.input.keys.size() * sizeof(engine::KeyCode);
    RecordProperty("held_bytes", std::to_string(recorder.heldBytes()));
    RecordProperty("as_changes_bytes", std::to_string(asChanges));
    RecordProperty("file_bytes", std::to_string(file.size()));
    EXPECT_LT(recorder.heldBytes() * 10, asChanges) << recorder.heldBytes() << " bytes held";
    EXPECT_LT(recorder.heldBytes(), file.size() + 2 * ReplayRecorder::BLOCK_BYTES + 1024);
}

TEST(ReplayRecorderTest, ARunWithNoFrameYetIsAnEmptyReplay) {
    const ReplayRecorder recorder(1, "SplashScene");
    const ReplayFile back = ReplayFile::Decode(recorder.Encode());
    EXPECT_EQ(back.frames, 0);
    EXPECT_TRUE(back.changes.empty());
    EXPECT_FALSE(back.attempt);
}

// A run longer than a replay may hold is refused when it is written, not written as a file the
// player could never load back; up to the limit it reads back.
TEST(ReplayRecorderTest, ARunPastTheLongestReplayIsRefusedWhenWritten) {
    ReplayRecorder recorder(3, "GameScene");
    engine::Engine engine;
    Fed(0).ApplyTo(engine.input(), engine.screen());
    for (long long i = 0; i < ReplayFile::MAX_FRAMES; ++i) recorder.BeforeFrame(engine, 1.0f / 60);
    EXPECT_EQ(ReplayFile::Decode(recorder.Encode()).frames, ReplayFile::MAX_FRAMES);

    recorder.BeforeFrame(engine, 1.0f / 60);
    try {
        recorder.Encode();
        FAIL() << "a run of " << recorder.frames() << " frames was written";
    } catch (const ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find("more than a replay holds"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace pourpaw
