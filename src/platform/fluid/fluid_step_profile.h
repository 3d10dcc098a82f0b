// Where the fluid solver's steps spent their time, phase by phase, summed since the last
// reset. The solver keeps one and the benchmarks print it, so a profile of the step needs
// no tool. A lap is one clock read (a few tens of nanoseconds, a few dozen per step).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

namespace engine {

struct FluidStepProfile {
    enum Phase : int {
        Prepare,    // gathering particles and colliders, prediction and sort, scatter
                    // (and the velocity update when there is no viscosity pass to make it)
        Search,     // neighbour search and pair indexing
        Density,    // density constraints
        Colliders,  // collider candidates and projection with friction
        Shape,      // shape matching
        Viscosity,  // the velocity update and XSPH viscosity
        Contacts,   // the contact report's distances (not the listeners)
        PhaseCount
    };
    std::array<double, PhaseCount> seconds{};
    std::int64_t steps = 0;

    [[nodiscard]] static const char* Name(int phase) {
        static constexpr const char* kNames[PhaseCount] = {"prepare", "search",    "density", "colliders",
                                                           "shape",   "viscosity", "contacts"};
        return kNames[phase];
    }
    [[nodiscard]] double Total() const {
        double t = 0;
        for (double s : seconds) t += s;
        return t;
    }
};

// Attributes the time since the last lap to a phase.
class FluidStepClock {
  public:
    void Start() { _last = std::chrono::steady_clock::now(); }
    void Lap(FluidStepProfile& profile, FluidStepProfile::Phase phase) {
        auto now = std::chrono::steady_clock::now();
        profile.seconds[phase] += std::chrono::duration<double>(now - _last).count();
        _last = now;
    }

  private:
    std::chrono::steady_clock::time_point _last;
};

}  // namespace engine
