// What the fluid solver reports after each step: every particle–collider pair closer than
// the contact offset, solid colliders and triggers alike.
#pragma once

#include <functional>
#include <span>

#include "platform/math.h"

namespace engine {

class FluidSolver;

struct FluidContact {
    int particle = -1;       // solver index of the particle
    int colliderIndex = -1;  // the collider (the contact's second body) in the ColliderRegistry
    float distance = 0;      // gap between the particle's surface and the collider's, in world
                             // units; negative when the particle has penetrated
    Vector3 normal;          // world unit normal of the collider's surface, pointing out of it
    Vector3 point;           // world point on the collider's surface nearest the particle
};

// The argument of a collision report: the contacts of one step, in particle order (and for
// one particle in collider registry order). Valid only during the call.
struct FluidCollisionEvent {
    std::span<const FluidContact> contacts;
};

using FluidCollisionListener = std::function<void(FluidSolver* sender, const FluidCollisionEvent& e)>;

}  // namespace engine
