// Delayed routines: member coroutines of a component that wait in scaled game time.
//
//   Routine GameController::ShowPanDelay() {
//       co_await WaitSeconds(1.0f);
//       ...
//   }
//   StartRoutine(ShowPanDelay());
//
// A routine runs at once up to its first wait. After `co_await WaitSeconds(s)` it resumes in
// the first rendered frame (after the one it waited in) whose scaled time has reached the
// wake time. `co_await NextFrame{}` waits exactly one frame. Arguments are captured at start;
// fields are read when it resumes. Routines stop when their component's object goes
// inactive or is destroyed, or when stopped by id.
#pragma once

#include "platform/compat/coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace engine {

class Component;

class Routine {
public:
    struct promise_type {
        double wakeTime = 0;
        std::uint64_t waitFrame = 0;  // the frame in which it suspended
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    Handle Release() { return std::exchange(_handle, {}); }

private:
    Handle _handle;
};

struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

using RoutineId = std::uint64_t;

// The running routines of one component.
class RoutineList {
public:
    RoutineList() = default;
    RoutineList(const RoutineList&) = delete;
    RoutineList& operator=(const RoutineList&) = delete;
    ~RoutineList() { StopAll(); Sweep(); }

    RoutineId Start(Routine routine, Component* owner);
    void Stop(RoutineId id);
    void StopAll();
    bool IsRunning(RoutineId id) const;
    int Count() const;
    bool Empty() const { return _entries.empty(); }
    // Resumes every routine whose wait is over at (time, frame).
    void Step(Component* owner, double time, std::uint64_t frame);

private:
    struct Entry {
        Routine::Handle handle;
        RoutineId id;
        bool stopped;
    };
    bool Resume(Entry& e, Component* owner);  // false when it ended
    void Sweep();

    std::vector<Entry> _entries;
    bool _stepping = false;
    static inline RoutineId s_nextId = 1;
};

}  // namespace engine
