#include "platform/routine.h"

#include <algorithm>
#include <utility>

#include "platform/component.h"
#include "platform/engine.h"

namespace engine {

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
    Engine& e = Engine::Get();
    h.promise().wakeTime = e.time().sinceStart + static_cast<double>(seconds);
    h.promise().waitFrame = e.time().frameCount;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    Engine& e = Engine::Get();
    h.promise().wakeTime = e.time().sinceStart;
    h.promise().waitFrame = e.time().frameCount;
}

RoutineId RoutineList::Start(Routine routine, Component* owner) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    RoutineId id = s_nextId++;
    _entries.push_back({h, id, false});
    // Run to the first wait now. Index, not reference: the routine may start others.
    // Held as "stepping" so that a routine stopping itself is only marked, never destroyed
    // while it runs.
    Entry copy = _entries.back();
    bool wasStepping = std::exchange(_stepping, true);
    bool alive = Resume(copy, owner);
    _stepping = wasStepping;
    if (!alive)
        for (auto& e : _entries)
            if (e.id == id) e.stopped = true;
    if (!_stepping) Sweep();
    return id;
}

bool RoutineList::Resume(Entry& e, Component* owner) {
    e.handle.resume();
    auto& p = e.handle.promise();
    if (p.error) {
        std::exception_ptr err = std::exchange(p.error, nullptr);
        Engine::ReportException(err, owner, "a routine");
        return false;
    }
    return !e.handle.done();
}

void RoutineList::Stop(RoutineId id) {
    for (auto& e : _entries)
        if (e.id == id) e.stopped = true;
    if (!_stepping) Sweep();
}

void RoutineList::StopAll() {
    for (auto& e : _entries) e.stopped = true;
    if (!_stepping) Sweep();
}

bool RoutineList::IsRunning(RoutineId id) const {
    return std::any_of(_entries.begin(), _entries.end(), [id](const Entry& e) { return e.id == id && !e.stopped; });
}

int RoutineList::Count() const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [](const Entry& e) { return !e.stopped; }));
}

void RoutineList::Step(Component* owner, double time, std::uint64_t frame) {
    if (_stepping) return;
    _stepping = true;
    // Routines started during this step are appended and wait for a later frame.
    size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        Entry e = _entries[i];
        if (e.stopped) continue;
        const auto& p = e.handle.promise();
        if (frame <= p.waitFrame || time < p.wakeTime) continue;
        if (!Resume(e, owner)) _entries[i].stopped = true;
        // A routine may have deactivated its own object, stopping everything.
    }
    _stepping = false;
    Sweep();
}

void RoutineList::Sweep() {
    // In-place compaction keeps the start order (and allocates nothing).
    size_t out = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i].stopped) {
            _entries[i].handle.destroy();
        } else {
            _entries[out++] = _entries[i];
        }
    }
    _entries.resize(out);
}

}  // namespace engine
