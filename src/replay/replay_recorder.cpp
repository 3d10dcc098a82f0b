/*
 * Turns the live input into compressed replay text while the game runs. BeforeFrame writes a line
 * only when the frame length or input differs from the last line, and moves full blocks from _open
 * to _members. Encode leaves that state untouched and joins a fresh header, the finished members
 * and the open rest in time order, so it can be called repeatedly during a run.
 */
#include "replay/replay_recorder.h"

#include <cmath>
#include <string>

#include "save/data_compressor.h"

namespace pourpaw {

namespace {
void AppendCompressed(Bytes& out, const std::string& text) {
    const Bytes member =
        DataCompressor::Compress(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    out.insert(out.end(), member.begin(), member.end());
}
}  // namespace

ReplayRecorder::ReplayRecorder(std::uint64_t seed, std::string scene) {
    _head.seed = seed;
    _head.scene = std::move(scene);
    _open.reserve(BLOCK_BYTES + 1024);  // a line or two past the block never moves it
}

float ReplayRecorder::BeforeFrame(engine::Engine& engine, float unscaledDelta) {
    constexpr double tick = ReplayFile::TICKS_PER_SECOND;
    // Negative lengths become 0 here, and the cast below caps a frame at ten seconds' worth of
    // ticks.
    const double ticks = std::nearbyint(std::fmax(0.0, static_cast<double>(unscaledDelta)) * tick);
    _input.Read(engine.input(), engine.screen());
    _input.ticks = static_cast<int>(std::fmin(ticks, tick * 10));
    const FrameInput* last = _lines.last();
    // The first frame has no last line and is written whatever its input; playback needs that
    // change at frame 0 to have something to apply.
    if (!last || _input.ticks != last->ticks || !_input.SameInput(*last)) {
        const std::size_t before = _open.size();
        _lines.Write(_open, _head.frames, _input);
        _textBytes += _open.size() - before;
        if (_open.size() >= BLOCK_BYTES) {
            AppendCompressed(_members, _open);
            _open.clear();
        }
    }
    ++_head.frames;
    // On an unchanged frame the last line holds the same tick count, so this is the recorded
    // length either way.
    return static_cast<float>(_lines.last()->ticks / tick);
}

Bytes ReplayRecorder::Encode(std::optional<ReplayAttempt> attempt) const {
    ReplayFile head = _head;
    head.attempt = std::move(attempt);
    const std::string header = head.HeaderText();
    if (head.frames > ReplayFile::MAX_FRAMES)
        throw ReplayError("the run is " + std::to_string(head.frames) + " frames long, more than a replay holds (" +
                          std::to_string(ReplayFile::MAX_FRAMES) + ")");
    // The limit concerns the expanded text, so _textBytes counts lines before compression,
    // including those already in _members.
    if (header.size() + _textBytes > DataCompressor::MAX_DECOMPRESSED_SIZE)
        throw ReplayError("the run's input is " + std::to_string(header.size() + _textBytes) +
                          " bytes of text, more than a replay holds (" +
                          std::to_string(DataCompressor::MAX_DECOMPRESSED_SIZE) + ")");
    Bytes out;
    AppendCompressed(out, header);
    out.insert(out.end(), _members.begin(), _members.end());
    if (!_open.empty()) AppendCompressed(out, _open);
    return out;
}

ReplayRecorder* ReplayRecorder::Of(engine::Engine& engine) { return dynamic_cast<ReplayRecorder*>(engine.frameFilter()); }

}  // namespace pourpaw
