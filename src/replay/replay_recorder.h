// Records every frame's length and input while the game runs (a FrameFilter on the engine).
// Frame lengths are rounded to whole ticks first, and the game runs on the rounded length,
// so that what is recorded is exactly what the game saw.
//
// The run is kept from its start, already encoded: each change of input becomes its text line
// as the frame comes, and every BLOCK_BYTES of lines are compressed into a GZip member of their
// own. A replay file is a header member, the finished members and the open block compressed;
// read back, the members join into the one text. So what a run holds grows by its compressed
// size alone, and writing it out encodes nothing twice.
#pragma once

#include <optional>
#include <string>

#include "platform/engine.h"
#include "replay/replay_file.h"

namespace pourpaw {

class ReplayRecorder final : public engine::FrameFilter {
public:
    // Text lines compressed into one member: about forty seconds of a finger dragging every
    // frame, or three stages of the automatic player. Blocks of this size make a file 7 % larger
    // than one member of the whole text would; smaller ones cost more.
    static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

    ReplayRecorder(std::uint64_t seed, std::string scene);

    float BeforeFrame(engine::Engine& engine, float unscaledDelta) override;

    long long frames() const { return _head.frames; }
    // The run so far as a replay file, optionally marked with one of its attempts. A run past
    // what a replay may hold (ReplayFile::MAX_FRAMES frames, or more text than the decoder
    // expands) throws ReplayError: a file of it could never be played back.
    Bytes Encode(std::optional<ReplayAttempt> attempt = std::nullopt) const;
    // What the recording holds in memory: the finished members and the open block.
    std::size_t heldBytes() const { return _members.capacity() + _open.capacity(); }

    // The recorder set on the engine, if any.
    static ReplayRecorder* Of(engine::Engine& engine);

private:
    ReplayFile _head;  // seed, scene and the frames so far; no changes
    ReplayLineWriter _lines;
    FrameInput _input;  // this frame's, read into the same lists every frame
    Bytes _members;     // the finished blocks, one GZip member each
    std::string _open;  // lines not compressed yet
    std::size_t _textBytes = 0;  // frame lines written so far, compressed or not
};

}  // namespace pourpaw
