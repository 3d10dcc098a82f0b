// A replay: what a run needs to be played again exactly — the seed, the first scene, the
// screen size and, frame by frame, the frame's length and the input the game read (touches,
// mouse, device gravity, the keys pressed and the focus changes before the frame). Only
// frames where something changed are stored. On disk it is GZip
// over plain text lines; docs/replay.md describes the format.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/input.h"
#include "save/save_common.h"

namespace pourpaw {

// A file that is not a replay, is damaged, or is of a format this build does not read. The
// message says what and where ("line 12: ...").
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything of one frame's input that the game can read.
struct FrameInput {
    int ticks = 80;  // frame length in ticks of 1/ReplayFile::TICKS_PER_SECOND s
    int width = 0, height = 0;
    engine::Vector3 gravity{0, 0, -1};
    engine::Vector2 mousePosition;
    int mouseHeld = 0, mouseDown = 0, mouseUp = 0;  // one bit per button
    std::vector<engine::Touch> touches;
    // Of this frame alone (they never carry over to the next): the keys pressed and the focus
    // changes (false lost, true back) since the frame before.
    std::vector<engine::KeyCode> keys;
    std::vector<bool> focusChanges;

    // Read from / written to the engine's state (ticks aside). Reading reuses this input's
    // lists. The focus changes are not written: they go through Engine::SetFocused, so that
    // the game hears of them.
    void Read(const engine::InputState& in, const engine::ScreenState& screen);
    void ApplyTo(engine::InputState& in, engine::ScreenState& screen) const;
    bool SameInput(const FrameInput& o) const;  // everything but ticks
};

// One attempt at a stage within the run, for the kept last and best attempts.
struct ReplayAttempt {
    int stage = 0;
    long long firstFrame = 0;  // the frame the player got control
    std::string outcome;       // "cleared" or "fell"
    int stars = 0;
    double seconds = 0;  // game time from control to the outcome

    // Better: cleared over fell, then more stars, then faster.
    bool BetterThan(const ReplayAttempt& o) const;
};

struct ReplayFile {
    // Version 2 added the keys and focus changes; a version 1 file (which has neither) still
    // reads.
    static constexpr int VERSION = 2;
    static constexpr int OLDEST_VERSION = 1;
    static constexpr int MAX_KEYS = 16;           // keys or focus changes before one frame
    static constexpr int TICKS_PER_SECOND = 4800;  // 1/60, 1/30, 1/50 s … are whole ticks
    static constexpr int MAX_TOUCHES = 10;
    static constexpr long long MAX_FRAMES = 60LL * 60 * 60 * 6;  // six hours at 60 fps
    static constexpr double MAX_ATTEMPT_SECONDS = MAX_FRAMES * 10.0;  // every frame at its longest, 10 s
    static constexpr std::size_t MAX_FILE_BYTES = 64u << 20;  // what the decompressor will expand to, too

    std::uint64_t seed = 1;
    std::string scene;
    std::optional<ReplayAttempt> attempt;
    long long frames = 0;  // frames the replay runs

    struct Change {
        long long frame = 0;
        FrameInput input;
    };
    std::vector<Change> changes;  // in frame order; the first is at frame 0

    // The text and the GZip file. Decode throws ReplayError. The header alone is the text's
    // first lines, up to and with "frames" (whatever `changes` holds).
    std::string HeaderText() const;
    std::string EncodeText() const;
    static ReplayFile DecodeText(const std::string& text);
    Bytes Encode() const;
    static ReplayFile Decode(const Bytes& bytes);

    // Writes an encoded replay in place of the file at `path`, atomically; throws ReplayError.
    static void Save(const std::string& path, std::span<const std::uint8_t> bytes);
    static ReplayFile Load(const std::string& path);  // throws ReplayError naming the file
};

// Writes a run's frame lines one change at a time, each line saying what differs from the
// change before: the lines of EncodeText, also for a run encoded while it is played. Holds only
// the last change.
class ReplayLineWriter {
public:
    // Appends the line of the input at `frame`, which follows the last one written (the first
    // is at frame 0).
    void Write(std::string& out, long long frame, const FrameInput& input);
    // The input of the last line written; null before the first.
    const FrameInput* last() const { return _started ? &_last : nullptr; }

private:
    FrameInput _last;
    long long _lastFrame = 0;
    bool _started = false;
};

}  // namespace pourpaw
