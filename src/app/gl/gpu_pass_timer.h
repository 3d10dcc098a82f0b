// How long the GPU spends on each pass of a frame. Two ways:
// - Queries: GL timer queries (GL_TIME_ELAPSED). A frame's queries are read back a few frames
//   later, and only once the GPU says they are done, so the CPU never waits for them.
// - Finish: the pass is waited for (glFinish) and timed on the CPU's clock. For a software GL
//   such as Mesa's llvmpipe, whose timer queries see only a sliver of the work its rasteriser
//   threads do; the waits themselves add a little to the frame.
// Off unless switched on (POURPAW_FRAME_STATS); the browser's GL has no timer queries, so
// there only the finish way times anything.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "app/gl/gl_api.h"

namespace pourpaw::gl {

class GpuPassTimer {
public:
    // The passes of a frame, in the order they are drawn.
    enum Pass { Opaque, Liquid, Transparent, Effects, Interface, Present, kPassCount };

    GpuPassTimer() = default;
    ~GpuPassTimer();
    GpuPassTimer(const GpuPassTimer&) = delete;
    GpuPassTimer& operator=(const GpuPassTimer&) = delete;

    enum class Mode { Queries, Finish };

    // Needs a current context.
    void Enable(Mode mode);
    bool enabled() const { return _enabled; }
    Mode mode() const { return _mode; }

    void BeginFrame();  // collects what finished from earlier frames
    void Begin(Pass pass);  // ends the pass running (timer queries do not nest)
    void EndFrame();

    // "opaque 1.20, liquid 0.40, …, all 2.10": the median milliseconds of each pass over the
    // frames read back (a frame without the pass counts 0) and of their sum; empty when
    // nothing was timed.
    std::string Summary() const;
    int framesTimed() const { return static_cast<int>(_samples[0].size()); }

private:
    static constexpr int kFramesInFlight = 4;
    struct Slot {
        std::array<GLuint, kPassCount> queries{};
        std::array<bool, kPassCount> used{};
        bool pending = false;
    };
    void Collect(Slot& slot);
    void FinishRunning();

    bool _enabled = false;
    Mode _mode = Mode::Queries;
    std::chrono::steady_clock::time_point _passStart;
    std::array<double, kPassCount> _finishMs{};  // this frame's, in the finish way
    std::array<Slot, kFramesInFlight> _slots;
    int _slot = 0;
    int _running = -1;  // the pass whose query is open
    std::array<std::vector<double>, kPassCount> _samples;
};

}  // namespace pourpaw::gl
