#include "app/gl/gpu_pass_timer.h"

#include <cstdio>

#include "app/median.h"

namespace pourpaw::gl {

namespace {

#ifdef __EMSCRIPTEN__
// WebGL2 has timer queries only as an extension that browsers mostly withhold.
constexpr bool kHasQueries = false;
void MakeQueries(GLuint*) {}
void DeleteQueries(GLuint*) {}
void StartQuery(GLuint) {}
void StopQuery() {}
bool QueryReady(GLuint) { return false; }
double QueryMs(GLuint) { return 0; }
#else
constexpr bool kHasQueries = true;
void MakeQueries(GLuint* ids) { glGenQueries(GpuPassTimer::kPassCount, ids); }
void DeleteQueries(GLuint* ids) { glDeleteQueries(GpuPassTimer::kPassCount, ids); }
void StartQuery(GLuint id) { glBeginQuery(GL_TIME_ELAPSED, id); }
void StopQuery() { glEndQuery(GL_TIME_ELAPSED); }
bool QueryReady(GLuint id) {
    GLint ready = 0;
    glGetQueryObjectiv(id, GL_QUERY_RESULT_AVAILABLE, &ready);
    return ready != 0;
}
double QueryMs(GLuint id) {
    GLuint64 ns = 0;
    glGetQueryObjectui64v(id, GL_QUERY_RESULT, &ns);
    return static_cast<double>(ns) * 1e-6;
}
#endif

constexpr const char* kPassNames[GpuPassTimer::kPassCount] = {"opaque",  "liquid",    "transparent",
                                                              "effects", "interface", "present"};
}  // namespace

// Waits for the pass running and adds its time to this frame's.
void GpuPassTimer::FinishRunning() {
    if (_running < 0) return;
    glFinish();
    const auto now = std::chrono::steady_clock::now();
    _finishMs[static_cast<size_t>(_running)] += std::chrono::duration<double, std::milli>(now - _passStart).count();
    _passStart = now;
}

void GpuPassTimer::Collect(Slot& slot) {
    slot.pending = false;
    // Every query of the frame must be done; one that is not (a slow GPU) drops the frame
    // rather than wait for it.
    for (int p = 0; p < kPassCount; ++p)
        if (slot.used[p] && !QueryReady(slot.queries[p])) return;
    for (int p = 0; p < kPassCount; ++p) _samples[p].push_back(slot.used[p] ? QueryMs(slot.queries[p]) : 0.0);
}

void GpuPassTimer::Enable(Mode mode) {
    if (_enabled) return;
    _mode = kHasQueries ? mode : Mode::Finish;
    if (_mode == Mode::Queries)
        for (Slot& s : _slots) MakeQueries(s.queries.data());
    _enabled = true;
}

GpuPassTimer::~GpuPassTimer() {
    if (!_enabled || _mode != Mode::Queries) return;
    for (Slot& s : _slots) DeleteQueries(s.queries.data());
}

void GpuPassTimer::BeginFrame() {
    if (!_enabled) return;
    _running = -1;
    if (_mode == Mode::Finish) {
        glFinish();  // what came before the frame is not its first pass's
        _finishMs.fill(0);
        _passStart = std::chrono::steady_clock::now();
        return;
    }
    _slot = (_slot + 1) % kFramesInFlight;
    Slot& slot = _slots[static_cast<size_t>(_slot)];
    if (slot.pending) Collect(slot);  // issued kFramesInFlight frames ago
    slot.used.fill(false);
}

void GpuPassTimer::Begin(Pass pass) {
    if (!_enabled) return;
    if (_mode == Mode::Finish) {
        FinishRunning();
        _running = pass;
        return;
    }
    if (_running >= 0) StopQuery();
    Slot& slot = _slots[static_cast<size_t>(_slot)];
    // A query runs once per frame: a pass begun again in the same frame goes untimed.
    if (slot.used[pass]) {
        _running = -1;
        return;
    }
    StartQuery(slot.queries[pass]);
    slot.used[pass] = true;
    _running = pass;
}

void GpuPassTimer::EndFrame() {
    if (!_enabled) return;
    if (_mode == Mode::Finish) {
        FinishRunning();
        for (int p = 0; p < kPassCount; ++p) _samples[p].push_back(_finishMs[p]);
    } else {
        if (_running >= 0) StopQuery();
        _slots[static_cast<size_t>(_slot)].pending = true;
    }
    _running = -1;
}

std::string GpuPassTimer::Summary() const {
    if (_samples[0].empty()) return "";
    std::string out;
    char buf[64];
    std::vector<double> total(_samples[0].size(), 0.0);
    for (int p = 0; p < kPassCount; ++p) {
        for (size_t f = 0; f < total.size(); ++f) total[f] += _samples[p][f];
        std::snprintf(buf, sizeof buf, "%s %.2f, ", kPassNames[p], Median(_samples[p]));
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "all %.2f", Median(total));
    return out + buf;
}

}  // namespace pourpaw::gl
