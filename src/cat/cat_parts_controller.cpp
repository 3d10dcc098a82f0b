/*
 * Keeps a rigid parts base riding on a simulated fluid body. OnCreate caches the part transforms;
 * OnStart subscribes to the solver's collisions and caches the solver's transform, which
 * UpdatePartsPos dereferences, so both must run before the first update. Each update measures the
 * body in solver space, converts the result to world space and writes position, scale and heading
 * to the base. Collision events take a separate path that only writes to the log.
 */
#include "cat/cat_parts_controller.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "cat/fluid_body_measure.h"
#include "game/define_set.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/log.h"
#include "platform/physics/collider_registry.h"
#include "platform/type_registry.h"

namespace pourpaw {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Tags = DefineSet::Tags;

ENGINE_REGISTER_COMPONENT(CatPartsController)

void CatPartsController::Describe(engine::TypeBuilder<CatPartsController>& t) {
    t.Required("_actor", &CatPartsController::_actor)
        .Required("_catTail", &CatPartsController::_catTail)
        .Required("_catMimi", &CatPartsController::_catMimi)
        .Required("_catPartsBase", &CatPartsController::_catPartsBase)
        .Method("LoadMesh", &CatPartsController::LoadMesh);
}

namespace {
// The actor's own solver supplies all particle data; a missing one is named.
engine::FluidSolver* SolverOf(const engine::FluidActor* actor, const CatPartsController* self) {
    // A null actor and an actor outside a solver end in the same exception, so callers use the
    // result without a null check.
    engine::FluidSolver* solver = actor ? actor->GetSolver() : nullptr;
    if (!solver)
        throw std::logic_error("CatPartsController on '" + self->gameObject()->name +
                               "': _actor is not set or not loaded into a solver");
    return solver;
}
}  // namespace

void CatPartsController::OnCreate() {
    if (!_catTail || !_catMimi || !_catPartsBase)
        throw std::logic_error("CatPartsController on '" + gameObject()->name +
                               "': _catTail, _catMimi and _catPartsBase must be set");
    _transTail = _catTail->transform();
    _transMimi = _catMimi->transform();
    _transParts = _catPartsBase->transform();
    _topDiffY = -1.0f;
}

void CatPartsController::OnStart() {
    engine::FluidSolver* solver = SolverOf(_actor, this);
    solver->AddCollisionListener(
        this, [this](engine::FluidSolver* sender, const engine::FluidCollisionEvent& e) { Solver_OnCollision(sender, e); });
    _transSolver = solver->transform();
}

void CatPartsController::OnUpdate() { UpdatePartsPos(); }

Vector4 CatPartsController::GetCenterOfMass() const {
    engine::FluidSolver* solver = SolverOf(_actor, this);
    return FluidBodyMeasure::CenterOfMass(_actor->solverIndices(), solver->positions().data(),
                                          solver->invMasses().data());
}

void CatPartsController::GetParticleIndex(Vector4 cpos, int& nearestIndex, int& topIndex) const {
    const FluidBodyMeasure::ParticleIndices r =
        FluidBodyMeasure::FindParticles(_actor->solverIndices(), SolverOf(_actor, this)->positions().data(), cpos);
    nearestIndex = r.nearest;
    topIndex = r.top;
}

float CatPartsController::Velocity2ToAngle(Vector2 velv2) const { return FluidBodyMeasure::Velocity2ToAngle(velv2); }

void CatPartsController::UpdatePartsPos() {
    engine::FluidSolver* solver = SolverOf(_actor, this);
    // Returning here also leaves _topDiffY unmeasured, so the rest height comes from the first
    // update that has particles.
    if (_actor->solverIndices().empty()) return;  // nothing to follow
    const Vector4 c = GetCenterOfMass();
    int nearest = 0, top = 0;
    GetParticleIndex(c, nearest, top);
    // The heading comes from the one particle nearest the centre, not from the body's mean
    // velocity.
    const Vector4 v = solver->velocities()[static_cast<size_t>(nearest)];
    const float yTop = solver->positions()[static_cast<size_t>(top)].y;

    const float t = std::min(std::fabs(yTop - c.y), 1.0f);
    // Negative means not yet measured; t is never negative, so the first measurement stays as the
    // rest height. With a rest height of 0.4, a body whose top is later 0.7 above its centre
    // carries the base at 0.6 + 0.7 - 0.4 = 0.9 above the centre.
    if (_topDiffY < 0.0f) _topDiffY = t;

    // Solver to world is scale, then translation, with no rotation applied. With P.y = 2, S.y = 2,
    // c.y = 1 and t at rest height, the base lands at 2 + 2 * 1.6 = 5.2.
    const Vector3 P = _transSolver->position();
    const Vector3 S = _transSolver->localScale();
    _transParts->SetPosition(Vector3(P.x + S.x * (c.x + 0.1f), P.y + S.y * (c.y + 0.6f + t - _topDiffY),
                                     P.z + c.z * S.z));
    _transParts->SetLocalScale(S);

    // No wrap at 0/360 here: a target across the boundary is reached the long way round.
    const float target = Velocity2ToAngle(Vector2(v.x, v.z));
    const float current = _transParts->eulerAngles().y;
    const float d = std::fabs(target - current);
    // Differences up to 0.2 degrees are ignored, so the base does not jitter. Beyond that it turns
    // at most 0.5 per call: from 10 towards 90 gives 10.5, while a target of 10.3 is reached
    // exactly.
    if (d <= 0.2f) return;
    const float step = std::min(d, 0.5f);
    float angle = current;
    if (target > current) angle = current + step;
    else if (target < current) angle = current - step;
    _transParts->SetEulerAngles(Vector3(0.0f, angle, 0.0f));
}

void CatPartsController::LoadMesh() {
    if (!_actor) throw std::logic_error("CatPartsController on '" + gameObject()->name + "': _actor is not set");
    _actor->ResetParticles();
}

void CatPartsController::Solver_OnCollision(engine::FluidSolver* sender, const engine::FluidCollisionEvent& e) {
    engine::Debug::Log("Solver_OnCollision");
    const engine::ColliderRegistry& registry =
        sender ? sender->colliderRegistry() : SolverOf(_actor, this)->colliderRegistry();
    for (const engine::FluidContact& contact : e.contacts) {
        // Contacts may be reported before the surfaces meet, so only near or overlapping ones
        // (negative distance) count. The negated test also drops a NaN distance.
        if (!(static_cast<double>(contact.distance) < 0.01)) continue;
        engine::Component* owner = registry.GetOwner(contact.colliderIndex);
        if (!owner) continue;
        if (owner->gameObject()->CompareTag(Tags::ADD_CUBE)) engine::Debug::Log("AddCube Collision!");
        else if (owner->gameObject()->CompareTag(Tags::REDUCE_CUBE)) engine::Debug::Log("ReduceCube Collision!");
    }
}

}  // namespace pourpaw
