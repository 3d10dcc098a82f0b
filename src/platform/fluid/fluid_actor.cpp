/*
 * Samples a blob of particles once, adds it to a fluid solver and from then on works on that same
 * block of solver indices. The first enable loads; later enables and disables only switch the
 * block's activity, and a reset rewrites it from the kept blueprint. The solver holds the particle
 * state, so each call checks that it still exists.
 */
#include "platform/fluid/fluid_actor.h"

#include <numeric>

#include "platform/fluid/fluid_solver.h"
#include "platform/game_object.h"
#include "platform/transform.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(FluidActor)

void FluidActor::Describe(TypeBuilder<FluidActor>& t) {
    t.Field("blobShape", &FluidActor::blobShape)
        .Field("blobSize", &FluidActor::blobSize)
        .Field("solver", &FluidActor::solver);
}

Vector3 FluidActor::OriginInSolver() const {
    FluidSolver* s = _solver.get();
    if (!s) return Vector3::zero();
    // Inverse of the solver's ToWorld: with the solver at x = 1 and scale 2, an actor at x = 3
    // gets 1.
    return (transform()->position() - s->Origin()) / s->Scale();
}

void FluidActor::Load() {
    FluidSolver* s = solver;
    for (Transform* t = transform(); !s && t; t = t->parent())
        s = t->gameObject()->GetComponent<FluidSolver>();
    if (!s)
        throw std::runtime_error("FluidActor on '" + gameObject()->name +
                                 "' has no FluidSolver (set 'solver' or put it under one)");
    _blueprint = FluidBlueprint::Sample(blobShape, blobSize, s->particleSpacing);
    _solver = s;
    int first = s->AddParticles(_blueprint, OriginInSolver());
    _solverIndices.resize(_blueprint.positions.size());
    std::iota(_solverIndices.begin(), _solverIndices.end(), first);
}

void FluidActor::OnEnable() {
    // Indices without a solver mean the solver went after loading, so nothing is added again. A
    // Load that found no solver leaves both empty and is retried at the next enable.
    if (!_solver.get() && _solverIndices.empty()) {
        Load();
        return;
    }
    if (FluidSolver* s = _solver.get(); s && !_solverIndices.empty())
        s->SetParticlesActive(_solverIndices.front(), particleCount(), true);
}

void FluidActor::OnDisable() {
    if (FluidSolver* s = _solver.get(); s && !_solverIndices.empty())
        s->SetParticlesActive(_solverIndices.front(), particleCount(), false);
}

void FluidActor::ResetParticles() {
    FluidSolver* s = _solver.get();
    if (!s || _solverIndices.empty()) return;
    s->ResetParticles(_solverIndices.front(), _blueprint, OriginInSolver());
}

}  // namespace engine
