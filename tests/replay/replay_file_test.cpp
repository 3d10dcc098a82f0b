/*
 * Feeds replays through encoding and decoding, and through saving and loading, and checks both
 * what comes back and what is refused. The sample run is a seed, a scene, an optional attempt, a
 * frame count and a list of input changes, each change holding from its frame until the next one.
 * Malformed files are made by compressing hand-written text, so the decoder gets past the
 * compression and has to judge the words themselves. The file system tests plant obstacles in a
 * scratch folder, and the last tests cover the ranking of attempts and the size of a long
 * recording.
 */
#include "replay/replay_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/services/file_io.h"
#include "save/data_compressor.h"
#include "save/save_test_support.h"

namespace pourpaw {
namespace {

using engine::Touch;
using engine::TouchPhase;

// The span only views the string's bytes, which is enough because the compressor is done with them
// before the call returns.
Bytes Gzip(const std::string& text) {
    return DataCompressor::Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// Three changes over 400 frames: a plain first one, a busy one at 57 and one that takes things
// away again, so the encoder has to write both additions and removals.
ReplayFile Sample() {
    ReplayFile r;
    // The largest unsigned 64-bit value: a signed integer or a double on the way through the text
    // would not bring it back.
    r.seed = 18446744073709551615ull;
    r.scene = "GameScene";
    r.attempt = ReplayAttempt{3, 120, "cleared", 4, 68.25};
    r.frames = 400;
    FrameInput a;
    a.width = 450;
    a.height = 800;
    r.changes.push_back({0, a});
    FrameInput b = a;
    // One tick less than an even 1/60 s frame, which is 4800 / 60 = 80 ticks.
    b.ticks = 79;
    // Awkward floats on purpose: a tiny negative one and the float next to -1. Too few written
    // digits would turn the latter into -1.
    b.gravity = {0.1f, -1e-7f, -0.99999994f};
    b.mousePosition = {225.125f, 400.5f};
    b.mouseHeld = 1;
    b.mouseDown = 1;
    // The ids 0 and 3 are not consecutive, so a touch's id cannot be mistaken for its place in the
    // list.
    b.touches = {Touch{0, {225.125f, 400.5f}, {0, 0}, TouchPhase::Began}, Touch{3, {1, 2}, {-0.3f, 7}, TouchPhase::Moved}};
    b.keys = {engine::KeyCode::Escape, engine::KeyCode::P};
    b.focusChanges = {false, true};
    r.changes.push_back({57, b});
    // Starts from b, so the ticks, the gravity and the mouse position stay the same and must be
    // left out of the written change.
    FrameInput c = b;
    c.keys.clear();  // keys and focus changes are the frame's own
    c.focusChanges.clear();
    c.touches.clear();
    c.mouseDown = 0;
    // Frames count from 0, so 399 is the last one that a run of 400 can hold a change for.
    r.changes.push_back({399, c});
    return r;
}

// The written text is checked as well as the values. A change starts with the frames passed since
// the one before, so the last line begins with 399 - 57 = 342. To find that line the search starts
// at size - 2, before the closing newline, and stops at the newline that ends the previous line.
TEST(ReplayFileTest, EncodesAndDecodesEveryFieldBitForBit) {
    const ReplayFile r = Sample();
    const ReplayFile back = ReplayFile::Decode(r.Encode());
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.scene, r.scene);
    ASSERT_TRUE(back.attempt);
    EXPECT_EQ(back.attempt->stage, 3);
    EXPECT_EQ(back.attempt->firstFrame, 120);
    EXPECT_EQ(back.attempt->outcome, "cleared");
    EXPECT_EQ(back.attempt->stars, 4);
    EXPECT_NEAR(back.attempt->seconds, 68.25, 1e-9);
    EXPECT_EQ(back.frames, 400);
    ASSERT_EQ(back.changes.size(), r.changes.size());
    for (size_t i = 0; i < r.changes.size(); ++i) {
        EXPECT_EQ(back.changes[i].frame, r.changes[i].frame);
        EXPECT_EQ(back.changes[i].input.ticks, r.changes[i].input.ticks);
        EXPECT_TRUE(back.changes[i].input.SameInput(r.changes[i].input)) << "change " << i;
    }
    // Only what changed is written: the third change names the touches and the mouse alone.
    EXPECT_EQ(r.EncodeText().substr(r.EncodeText().rfind('\n', r.EncodeText().size() - 2) + 1),
              "342 t0 m225.125,400.5,1,0,0\n");
    // The keys by name, the focus changes in order (lost, back).
    EXPECT_NE(r.EncodeText().find(" kEscape,P f01\n"), std::string::npos) << r.EncodeText();
}

TEST(ReplayFileTest, RefusesForeignDamagedAndMalformedFilesWithTheReason) {
    const std::string head = "pourpaw-replay 1\nseed 1\nscene GameScene\ntick 4800\nframes 10\n";
    // Swaps the version line and keeps everything from the first newline on, so a version 2 case
    // differs from a version 1 case in nothing else.
    const std::string head2 = "pourpaw-replay 2" + head.substr(head.find('\n'));
    const std::string first = "0 d80 s450,800 g0,0,-1 m0,0,0,0,0 t0\n";
    struct Case {
        const char* what;
        Bytes bytes;
        // A part of the expected message, not the whole of it.
        const char* message;
    } cases[] = {
        {"a PNG", Bytes{0x89, 'P', 'N', 'G', 0, 0}, "not a Pourpaw replay"},
        {"empty", Bytes{}, "not a Pourpaw replay"},
        {"gzip of other text", Gzip("{\"version\": 1}\n"), "not a Pourpaw replay"},
        {"a newer version", Gzip("pourpaw-replay 3\nseed 1\n"), "format version 3 is not supported (this build reads 1 to 2)"},
        {"keys in a version 1 file", Gzip(head + first + "1 kEscape\n"), "line 7: unknown field 'kEscape'"},
        {"an unknown key", Gzip(head2 + first + "1 kEscape,F12\n"), "line 7: unknown key 'F12'"},
        {"no key", Gzip(head2 + first + "1 k\n"), "line 7: keys needs at least one key"},
        {"a bad focus change", Gzip(head2 + first + "1 f012\n"), "line 7: bad focus change '2'"},
        {"cut short", [] {
             Bytes b = Sample().Encode();
             b.resize(b.size() / 2);
             return b;
         }(), "damaged"},
        {"no frames line", Gzip("pourpaw-replay 1\nseed 1\nscene GameScene\n"), "without 'frames'"},
        {"no seed", Gzip("pourpaw-replay 1\nscene GameScene\nframes 1\n" + first), "lacks its seed"},
        {"a path as the scene", Gzip("pourpaw-replay 1\nseed 1\nscene ../x\nframes 1\n"), "line 3: bad scene name"},
        {"an unknown field", Gzip(head + first + "3 x12\n"), "line 7: unknown field 'x12'"},
        {"too many touches", Gzip(head + first + "1 t11\n"), "line 7: touch count 11 is out of range"},
        {"fewer touches than counted", Gzip(head + first + "1 t2 0,0,1,1,0,0\n"), "line 7: fewer touches"},
        {"a NaN gravity", Gzip(head + first + "1 gnan,0,1\n"), "line 7: bad gravity 'nan'"},
        {"a change past the end", Gzip(head + first + "10 t0\n"), "beyond the last frame"},
        {"an attempt longer than any replay",
         Gzip("pourpaw-replay 1\nseed 1\nscene GameScene\nattempt 1 0 cleared 4 7.7e34\nframes 10\n" + first),
         "line 4: attempt seconds out of range"},
        {"an attempt of negative time",
         Gzip("pourpaw-replay 1\nseed 1\nscene GameScene\nattempt 1 0 fell 0 -2\nframes 10\n" + first),
         "line 4: attempt seconds out of range"},
        {"first change not at 0", Gzip(head + "2 d80 s450,800\n"), "the first change must be at frame 0"},
        {"no screen size", Gzip(head + "0 d80\n"), "lacks the screen size"},
        {"frames but no input", Gzip(head), "no input for 10 frames"},
        {"a bad touch phase", Gzip(head + first + "1 t1 0,9,1,1,0,0\n"), "touch phase 9 is out of range"},
    };
    // ADD_FAILURE records the failure without leaving the loop, so one accepted file does not hide
    // the cases after it. An exception other than ReplayError is not caught here and fails the
    // test.
    for (const Case& c : cases) {
        try {
            ReplayFile::Decode(c.bytes);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_THROW(ReplayFile::Load("/nonexistent/dir/x.replay"), ReplayError);
    // A file of the first version (no keys, no focus) still reads; blank lines (spaces only,
    // too) between the frames are allowed.
    EXPECT_EQ(ReplayFile::Decode(Gzip(head + first + "  \n\n3 t0\n")).changes.size(), 2u);
}

// A replay is read like a save: a FIFO or a device never makes the program wait, and a folder, a
// huge file or a missing one is refused with the path and the reason.
TEST(ReplayFileTest, LoadRefusesWhatIsNotAReplayFileNamingThePathAndTheReason) {
    test::ScratchDir dir;
    const std::string replay = (dir.path() / "run.replay").string();
    struct Case {
        const char* what;
        // What is loaded. It is the planted path in all cases but the device, which exists already
        // and needs no planting.
        std::string path;
        std::function<void()> plant;
        const char* reason;
    } cases[] = {
        {"a FIFO", replay, [&] { ASSERT_EQ(::mkfifo(replay.c_str(), 0600), 0); }, "it is a FIFO, not a regular file"},
        {"a device", "/dev/zero", [] {}, "it is a device, not a regular file"},
        {"a folder", replay, [&] { std::filesystem::create_directory(replay); }, "Is a directory"},
        {"an oversized file", replay,
         [&] {
             test::WriteBytes(replay, "");
             // Growing the empty file to one byte over the limit sets its length without the test
             // having to write 64 MiB of content.
             std::filesystem::resize_file(replay, ReplayFile::MAX_FILE_BYTES + 1);
         },
         "it is larger than 67108864 bytes"},
        {"nothing there", replay, [] {}, "there is no such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case planted, be it a FIFO, a folder or a file; mkfifo would
        // fail on a path already taken. It names `replay`, not c.path, which for one case is a
        // system device.
        std::filesystem::remove_all(replay);
        c.plant();
        try {
            ReplayFile::Load(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const ReplayError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

// A link left where the temporary file goes is not written through: the bytes land in the
// replay, the link's target keeps its own; a folder that is not there is an error naming it.
TEST(ReplayFileTest, SaveWritesANewTemporaryFileNeverThroughALinkThenRenames) {
    test::ScratchDir dir;
    const std::filesystem::path replay = dir.path() / "stage_01_last.replay";
    const std::filesystem::path elsewhere = dir.path() / "elsewhere.txt";
    test::WriteBytes(elsewhere, "keep me");
    // The link must be in place before Save runs, at the very path Save uses for its temporary
    // file.
    std::filesystem::create_symlink(elsewhere, engine::TemporaryPathFor(replay));
    const Bytes bytes = Sample().Encode();
    ReplayFile::Save(replay.string(), bytes);
    EXPECT_EQ(test::ReadText(elsewhere), "keep me");
    EXPECT_EQ(ReplayFile::Load(replay.string()).frames, 400);
    // exists() follows links and the link's target is still there, so a link left behind would be
    // noticed as well as a plain file.
    EXPECT_FALSE(std::filesystem::exists(engine::TemporaryPathFor(replay)));
    // The folder "gone" is never created, so there is nowhere to put the file.
    const std::string missing = (dir.path() / "gone" / "x.replay").string();
    try {
        ReplayFile::Save(missing, bytes);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
}

// The rules apply in order: the fall took only 10 s yet loses to any clear here, and five stars in
// 120 s beat four in 60 s. Time decides between slow and fast alone, which have equal stars.
TEST(ReplayFileTest, BetterAttemptsClearThenHaveMoreStarsThenAreFaster) {
    const ReplayAttempt fell{1, 0, "fell", 0, 10}, slow{1, 0, "cleared", 4, 90}, fast{1, 0, "cleared", 4, 60},
        more{1, 0, "cleared", 5, 120};
    EXPECT_TRUE(slow.BetterThan(fell));
    EXPECT_FALSE(fell.BetterThan(slow));
    EXPECT_TRUE(fast.BetterThan(slow));
    EXPECT_TRUE(more.BetterThan(fast));
    // The comparison is strict: an attempt does not beat its equal.
    EXPECT_FALSE(fast.BetterThan(fast));
}

// A person's 90 s attempt in the window: the finger down most of the time and moving every
// frame, the mouse with it, frame lengths jittering around 1/60 s.
TEST(ReplayFileTest, ANinetySecondAttemptWithTheFingerAlwaysMovingStaysUnderTwentyKilobytes) {
    ReplayFile r;
    r.scene = "GameScene";
    // Kept across the loop and copied into each change, so a frame starts from the input of the
    // one before.
    FrameInput f;
    f.width = 450;
    f.height = 800;
    const int frames = 90 * 60;
    for (int i = 0; i < frames; ++i) {
        // The remainder runs through 0 to 4, which gives 78 to 82 ticks around the even 80.
        f.ticks = 80 + (i * 7919 % 5) - 2;
        // Stretches of 200 frames, three down and one up: the finger is down in frames 0 to 599
        // and up in 600 to 799.
        const bool held = (i / 200) % 4 != 3;
        const engine::Vector2 p{std::round(225 + 120 * std::sin(i * 0.05f)), std::round(400 + 60 * std::cos(i * 0.031f))};
        // Must be read before mousePosition is overwritten below, as the touch carries the
        // distance moved since the previous frame.
        const engine::Vector2 last = f.mousePosition;
        f.mousePosition = p;
        f.mouseHeld = held ? 1 : 0;
        f.touches.clear();
        if (held) f.touches.push_back(Touch{0, p, {p.x - last.x, p.y - last.y}, TouchPhase::Moved});
        r.changes.push_back({i, f});
    }
    r.frames = frames;
    const size_t size = r.Encode().size();
    // Puts the measured size into the test report, so growth can be seen before the limit is
    // reached.
    RecordProperty("bytes", std::to_string(size));
    // Over 5400 frames this leaves less than four bytes a frame.
    EXPECT_LT(size, 20000u);
}

}  // namespace
}  // namespace pourpaw
