// The initial arrangement of a fluid actor's particles: a blob sampled on a cubic lattice
// at the solver's particle spacing, positions relative to the actor's origin (solver units).
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"

namespace engine {

struct FluidBlueprint {
    std::vector<Vector3> positions;

    // The most lattice points (so particles) one blob may have: the cat has about a thousand,
    // and a blob this large already takes seconds to build and step.
    static constexpr long kMaxParticles = 1 << 17;

    // shape "sphere" (size.x is the radius), "ellipsoid" (size = the three radii) or "box"
    // (size = full edge lengths). Throws std::invalid_argument naming the bad value, and when
    // the lattice would hold more than kMaxParticles.
    static FluidBlueprint Sample(const std::string& shape, Vector3 size, float spacing);
};

}  // namespace engine
