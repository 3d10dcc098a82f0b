/*
 * Makes the cat's solid parts follow a body of simulated fluid particles, and places, resizes and
 * freezes that body. SelectCatParts sets the skin and hides the parts; ShowFluid then activates
 * the actor, drops the body in at the start and lets the per-frame update follow it. That update
 * turns particle measurements in solver space into a world pose for the parts, with a simpler path
 * once SetStartFall has been called. The solver's transform is the shared state: its position and
 * scale place the body, and a size change moves it to the body's centre, resets the particles and
 * then rescales.
 */
#include "cat/cat_fluid_controller.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

#include "cat/cat_parts_uv_changer.h"
#include "cat/cats_parts.h"
#include "cat/fluid_body_measure.h"
#include "game/define_set.h"
#include "game/sounds.h"
#include "platform/engine.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/log.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/particle_effect.h"
#include "platform/type_registry.h"

namespace pourpaw {

using engine::Mathf::MoveTowards;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using Setting = DefineSet::Setting;

ENGINE_REGISTER_COMPONENT(CatFluidController)

void CatFluidController::Describe(engine::TypeBuilder<CatFluidController>& t) {
    // The two effect lists are plain fields, not required ones, so an empty list shows up only
    // when a size change reaches FirstEffect.
    t.Required("_solver", &CatFluidController::_solver)
        .Required("_actor", &CatFluidController::_actor)
        .Required("_catPartsBase", &CatFluidController::_catPartsBase)
        .Required("_catParts", &CatFluidController::_catParts)
        .Required("_catTail", &CatFluidController::_catTail)
        .Field("_particleReduceList", &CatFluidController::_particleReduceList)
        .Field("_particleAddList", &CatFluidController::_particleAddList)
        .RequireSibling<CatPartsUvChanger>()
        .Method("ResetStartPosition", &CatFluidController::ResetStartPosition)
        .Method("OnCollisionAddCube", &CatFluidController::OnCollisionAddCube)
        .Method("OnCollisionReduceCube", &CatFluidController::OnCollisionReduceCube)
        .Method("ChangeSizeReset", &CatFluidController::ChangeSizeReset)
        .Method("TestReset", &CatFluidController::TestReset)
        .Method("SetAllVelocityZero", &CatFluidController::SetAllVelocityZero)
        .Method("FreezeParticles", &CatFluidController::FreezeParticles)
        .Method("SetHeadPosAdjustEnabled", &CatFluidController::SetHeadPosAdjustEnabled)
        .Method("ChangeCatUv", &CatFluidController::ChangeCatUv);
}

namespace {
// Scene content the cat cannot work without: a missing reference is named, not dereferenced.
template <class T>
T* Require(T* p, const CatFluidController* self, const char* field) {
    if (!p) {
        const engine::GameObject* go = self->gameObject();
        throw std::logic_error(std::string("CatFluidController on '") + (go ? go->name : "?") + "': " + field +
                               " is not set");
    }
    return p;
}

engine::ParticleEffect* FirstEffect(const std::vector<engine::ParticleEffect*>& list, const char* field) {
    if (list.empty() || !list.front())
        throw std::logic_error(std::string("CatFluidController: ") + field + " has no first effect");
    return list.front();
}
}  // namespace

// --- set-up ----------------------------------------------------------------------------------

void CatFluidController::OnCreate() {
    _uvScript = GetComponent<CatPartsUvChanger>();
    Require(_uvScript, this, "the sibling CatPartsUvChanger")->InitUvList();
    // Parts and actor both stay inactive until ShowFluid activates them.
    Require(_catPartsBase, this, "_catPartsBase")->SetActive(false);
    Require(_actor, this, "_actor")->gameObject()->SetActive(false);
    _transSolver = Require(_solver, this, "_solver")->transform();
    // Negative means not measured yet. The first followed frame stores a height here, which cannot
    // be negative; ResetStartPosition and SelectCatParts leave it alone, so later attempts keep
    // that first baseline.
    _topDiffY = -1.0f;
}

void CatFluidController::OnStart() {
    _transPartsBase = _catPartsBase->transform();
    _transParts = Require(_catParts, this, "_catParts")->transform();
    // The head's rest place, which UpdatePartsPos pulls it back to after walls have pushed it
    // away.
    _partsInitPos = _transParts->localPosition();
}

void CatFluidController::OnUpdate() { UpdatePartsPos(); }

// --- measurements ------------------------------------------------------------------------------

Vector4 CatFluidController::GetCenterOfMass() const {
    // The actor's indices pick its own particles out of the solver's arrays. The result is in
    // solver space: callers multiply it by the solver's local scale and add the solver's position,
    // which takes no account of any rotation of the solver.
    const std::vector<int>& indices = Require(_actor, this, "_actor")->solverIndices();
    engine::FluidSolver* solver = Require(_solver, this, "_solver");
    return FluidBodyMeasure::CenterOfMass(indices, solver->positions().data(), solver->invMasses().data());
}

void CatFluidController::GetParticleIndex(Vector4 cpos, int& nearestIndex, int& topIndex, int& bottomIndex) const {
    const std::vector<int>& indices = Require(_actor, this, "_actor")->solverIndices();
    const FluidBodyMeasure::ParticleIndices r =
        FluidBodyMeasure::FindParticles(indices, Require(_solver, this, "_solver")->positions().data(), cpos);
    // These index the solver's arrays directly, not the actor's index list.
    nearestIndex = r.nearest;
    topIndex = r.top;
    bottomIndex = r.bottom;
}

float CatFluidController::Velocity2ToAngle(Vector2 velv2) const { return FluidBodyMeasure::Velocity2ToAngle(velv2); }

void CatFluidController::TestFluid() const {
    const std::span<float> w = Require(_solver, this, "_solver")->invMasses();
    for (size_t i = 0; i < w.size(); ++i)
        engine::Debug::Log("invMasses[" + std::to_string(i) + "]=" + engine::ToString(w[i]));
}

// --- parts follow --------------------------------------------------------------------------------

void CatFluidController::UpdatePartsPos() {
    // ShowFluid sets this flag; before that the actor is inactive and there is no body to follow.
    if (!_isStartFluid) return;
    // An actor that failed to load has no particle to follow (and index 0 may not exist).
    if (Require(_actor, this, "_actor")->solverIndices().empty()) return;
    if (_isStartFall) {
        UpdatePartsPosInFall();
        return;
    }
    const Vector4 c = GetCenterOfMass();
    int nearest = 0, top = 0, bottom = 0;
    GetParticleIndex(c, nearest, top, bottom);
    engine::FluidSolver* solver = _solver;
    // One particle, the nearest to the centre of mass, stands for the whole body's motion: its
    // vertical speed decides about stretching and its horizontal velocity gives the heading.
    const Vector4 v = solver->velocities()[static_cast<size_t>(nearest)];
    const float yTop = solver->positions()[static_cast<size_t>(top)].y;
    const float yBot = solver->positions()[static_cast<size_t>(bottom)].y;

    // How much taller the body stands than when it first appeared (at most 1) lifts the parts.
    const float t = std::min(std::fabs(yTop - c.y), 1.0f);
    // The first reading becomes the baseline, so the parts start with no extra lift. With a
    // baseline of 0.4 and a top now 0.9 above the centre, the lift is 0.5 times the solver's
    // vertical scale.
    if (_topDiffY < 0.0f) _topDiffY = t;

    const Vector3 P = _transSolver->position();
    const Vector3 S = _transSolver->localScale();
    const float h = P.y + (PARTS_Y_DIFF + c.y + t - _topDiffY) * S.y;

    // A tall body that is not falling fast is being stretched (squeezed up a wall or hanging
    // off an edge): let the parts sink and stretch gradually instead of jumping with it.
    const bool stretched = std::fabs(v.y) < 3.0f && std::fabs(yTop - yBot) > STRETCH_Y_DIFF;
    // Outside a stretch the parts take the height and scale at once, so the end of a stretch shows
    // in a single frame.
    float newY = h;
    Vector3 newScale = S;
    if (stretched) {
        // MoveTowards starts from the parts' present height and scale, so the stretch builds up
        // over frames: at most 0.02 of height and 0.05 of scale in each, up to twice the solver's
        // vertical scale.
        newY = MoveTowards(_transPartsBase->position().y, h - PARTS_STRETCH_Y_DIFF, 0.02f);
        const float yScale = MoveTowards(_transPartsBase->localScale().y, 2.0f * S.y, 0.05f);
        newScale = Vector3(S.x, yScale, S.y);
    }
    _transPartsBase->SetPosition(Vector3(P.x + (PARTS_X_DIFF + c.x) * S.x, newY, P.z + c.z * S.z));
    _transPartsBase->SetLocalScale(newScale);

    // Heading: turn at most 0.5° a frame toward the motion (or toward 270), the short way.
    float target = _isPartsAngleToVelocity ? Velocity2ToAngle(Vector2(v.x, v.z)) : 270.0f;
    const float current = _transPartsBase->eulerAngles().y;
    const float d = std::fabs(target - current);
    // Moves the target by a full turn when the direct way is the longer one: from 350 to 10 the
    // gap is 340, the target becomes 370 and the angle rises to 350.5 instead of falling.
    if (d > 180.0f) target += target > current ? -360.0f : 360.0f;
    // Gaps of 0.2 or less are left alone, so small changes of direction do not make the parts
    // tremble. A gap between 0.2 and 0.5 is closed exactly in one step.
    if (d > 0.2f) {
        const float step = std::min(d, 0.5f);
        float angle = current;
        if (target > current) angle = current + step;
        else if (target < current) angle = current - step;
        _transPartsBase->SetEulerAngles(Vector3(0.0f, angle, 0.0f));
    }

    const Quaternion headRotation = Quaternion::Euler(LOWPARTS_LOCAL_ANGLE);
    // Undoes any turn that physics gave the head; it may be shifted for a while but keeps its
    // fixed local angle.
    if (!(_transParts->localRotation() == headRotation)) _transParts->SetLocalEulerAngles(LOWPARTS_LOCAL_ANGLE);

    // The head is a rigid body: walls may push it off its rest place. Far off, or nearly back,
    // it snaps; in between it is pulled back 0.1 a frame unless it touches a wall.
    const Vector3 headPos = _transParts->localPosition();
    const float dist = Vector3::Distance(headPos, _partsInitPos);
    // Tested before the adjust flag, so a head more than 1 away returns even while it touches a
    // wall.
    if (dist > 1.0f) {
        _transParts->SetLocalPosition(_partsInitPos);
    } else if (!_isHeadRigidBodyPosAdjust) {
        // left where the physics put it
    } else if (dist < 0.1f) {
        _transParts->SetLocalPosition(_partsInitPos);
    } else {
        // Dividing by the distance makes the step 0.1 long whatever the gap: at 0.4 the factor is
        // 0.25, which leaves 0.3 for the next frames.
        _transParts->SetLocalPosition(Vector3::Lerp(headPos, _partsInitPos, std::min(0.1f / dist, 1.0f)));
    }
}

// During a fall the parts sit on the centre of mass with the solver's own scale. There is no lift
// from the body's height, no gradual stretch and no turning, and the head is put back at its rest
// place every frame, whatever the adjust flag says.
void CatFluidController::UpdatePartsPosInFall() {
    const Vector4 c = GetCenterOfMass();
    const Vector3 P = _transSolver->position();
    const Vector3 S = _transSolver->localScale();
    _transPartsBase->SetPosition(
        Vector3(P.x + (PARTS_X_DIFF + c.x) * S.x, P.y + (PARTS_Y_DIFF + c.y) * S.y, P.z + c.z * S.z));
    _transPartsBase->SetLocalScale(S);
    const Quaternion headRotation = Quaternion::Euler(LOWPARTS_LOCAL_ANGLE);
    if (!(_transParts->localRotation() == headRotation)) _transParts->SetLocalEulerAngles(LOWPARTS_LOCAL_ANGLE);
    _transParts->SetLocalPosition(_partsInitPos);
}

void CatFluidController::SetPartsAngleToVelocity(bool b) { _isPartsAngleToVelocity = b; }

// Stays in force until ResetStartPosition or SelectCatParts clears it.
void CatFluidController::SetStartFall() { _isStartFall = true; }

// Switching the collider off also turns the pull to the rest place back on, since the head then
// has no wall contact to wait for. Switching it on leaves the adjust flag as it is.
void CatFluidController::SetHeaderColliderEnabled(bool b) {
    auto* collider = Require(_catParts, this, "_catParts")->GetComponent<engine::SphereCollider>();
    Require(collider, this, "the head's SphereCollider")->SetEnabled(b);
    if (!b) _isHeadRigidBodyPosAdjust = true;
}

// While false, the head stays where physics left it, as long as it is within 1 of its rest place.
void CatFluidController::SetHeadPosAdjustEnabled(bool b) { _isHeadRigidBodyPosAdjust = b; }

// --- placement and size ----------------------------------------------------------------------------

void CatFluidController::PlaceSolverAndReset(Vector3 worldPos) {
    // The solver moves first, so that the particles are reset at the new place and not the old
    // one.
    _transSolver->SetPosition(worldPos);
    Require(_actor, this, "_actor")->ResetParticles();
}

void CatFluidController::ShowFluid(Vector3 pos) {
    // Stored 3 above the given point, so that the body drops in. It must be set before
    // ResetStartPosition below, which reads it, and later resets return to the same point.
    _startPos = Vector3(pos.x, pos.y + 3.0f, pos.z);
    Require(_actor, this, "_actor")->gameObject()->SetActive(true);
    Require(_catTail, this, "_catTail")->SetActive(false);
    _catPartsBase->SetActive(true);
    ResetStartPosition();
    _isStartFluid = true;
    // Until SetPartsAngleToVelocity turns this on, the parts turn toward 270 and ignore the
    // motion.
    _isPartsAngleToVelocity = false;
    StartRoutine(ShowTailDelay());
}

engine::Routine CatFluidController::ShowTailDelay() {
    co_await engine::WaitSeconds(0.5f);
    // Needs no check of its own, as ShowFluid has already required the tail before starting this
    // routine.
    _catTail->SetActive(true);
}

// Starts the body afresh at the largest size, which also undoes the doubled scale of the fall
// placements and the effect of earlier size changes.
void CatFluidController::ResetStartPosition() {
    const float s = Setting::catMaxScale;
    _transSolver->SetLocalScale(Vector3(s, s, s));
    PlaceSolverAndReset(_startPos);
    _isHeadRigidBodyPosAdjust = true;
    _isStartFall = false;
}

void CatFluidController::SetFallPosition(Vector3 fallPos) {
    // Doubles the present scale, not a fixed one, so a second placement without ResetStartPosition
    // in between doubles it again: 0.5 becomes 1, then 2. SetFallPanPosition works the same way.
    _transSolver->SetLocalScale(_transSolver->localScale() * 2.0f);
    PlaceSolverAndReset(Vector3(fallPos.x, fallPos.y + 20.0f, fallPos.z));
}

void CatFluidController::SetFallPanPosition() {
    _transSolver->SetLocalScale(_transSolver->localScale() * 2.0f);
    PlaceSolverAndReset(FALL_PAN_POS);
}

// Moves the solver to the body's place in the world, so that the reset body reappears about where
// it was. With the solver at x = 2, a scale of 0.5 and a centre at 3, the new x is 3.5. The centre
// has to be read before the reset, which changes the particles.
void CatFluidController::ResetAndAdjustSolvePos() {
    const Vector4 c = GetCenterOfMass();
    const Vector3 P = _transSolver->position();
    const Vector3 S = _transSolver->localScale();
    PlaceSolverAndReset(Vector3(P.x + c.x * S.x, P.y + (c.y + PARTS_Y_DIFF) * S.y, P.z + c.z * S.z));
}

void CatFluidController::OnCollisionAddCube() {
    float a = _transSolver->localScale().x;
    // At the largest size nothing happens at all: no reset, no sound and no effect.
    if (a >= Setting::catMaxScale) return;
    // Has to come before the new scale is set, because it converts the body's centre to world
    // space with the scale the particles were simulated at.
    ResetAndAdjustSolvePos();
    // The last step is cut to fit: with a limit of 1 and a step of 0.2, a scale of 0.9 becomes 1
    // and not 1.1.
    a = std::min(a + Setting::catScaleDiffOnce, Setting::catMaxScale);
    _transSolver->SetLocalScale(Vector3(a, a, a));
    Sounds::Play(Sounds::kGrow);
    StartParticleAdd(_transSolver->localPosition());
}

void CatFluidController::OnCollisionReduceCube() {
    float a = _transSolver->localScale().x;
    // Mirrors OnCollisionAddCube at the lower end: at the smallest size the call has no effect,
    // and a step that would pass below the limit stops on it.
    if (a <= Setting::catMinScale) return;
    ResetAndAdjustSolvePos();
    a = std::max(a - Setting::catScaleDiffOnce, Setting::catMinScale);
    _transSolver->SetLocalScale(Vector3(a, a, a));
    Sounds::Play(Sounds::kShrink);
    StartParticleReduce(_transSolver->localPosition());
}

void CatFluidController::StartParticleAdd(Vector3 pos) {
    engine::ParticleEffect* effect = FirstEffect(_particleAddList, "_particleAddList");
    // The solver's local position is used as the effect's local position, so the two coincide only
    // if their parents share the same space.
    effect->transform()->SetLocalPosition(Vector3(pos.x, pos.y + 1.0f, pos.z));
    effect->Play();
}

void CatFluidController::StartParticleReduce(Vector3 pos) {
    engine::ParticleEffect* effect = FirstEffect(_particleReduceList, "_particleReduceList");
    effect->transform()->SetLocalPosition(pos);
    effect->Play();
}

void CatFluidController::ChangeSizeReset() {
    const Vector4 c = GetCenterOfMass();
    const Vector3 P = _transSolver->position();
    const Vector3 to(P.x + c.x, P.y + c.y + 0.6f, P.z + c.z);
    _transSolver->SetPosition(to);
    std::ostringstream text;
    text << "GetCenterOfMass:" << to;
    engine::Debug::Log(text.str());
    Require(_actor, this, "_actor")->ResetParticles();
}

void CatFluidController::TestReset() { ResetAndAdjustSolvePos(); }

// --- particle operations -----------------------------------------------------------------------------

void CatFluidController::SetAllVelocityZero() {
    const std::span<Vector4> v = Require(_solver, this, "_solver")->velocities();
    // Touches only this actor's particles and leaves their positions and masses alone, so forces
    // can set them moving again.
    for (const int i : Require(_actor, this, "_actor")->solverIndices()) v[static_cast<size_t>(i)] = Vector4::zero();
}

void CatFluidController::FreezeParticles() {
    // Unlike the methods that use Require, this one returns quietly when there is no loaded actor
    // to freeze.
    if (!_actor || !_actor->isLoaded()) return;
    engine::FluidSolver* solver = _actor->GetSolver();
    solver->distanceConstraintParameters.enabled = false;
    // In a position-based solver a zero inverse mass means infinite mass, so forces and
    // constraints no longer move the particle. This covers every particle of the solver, not only
    // the actor's.
    for (float& w : solver->invMasses()) w = 0.0f;
}

// --- skins ---------------------------------------------------------------------------------------------

void CatFluidController::SelectCatParts(int num) {
    engine::Debug::Log("Select Cat:" + std::to_string(num));
    auto* head = Require(_catParts, this, "_catParts");
    Require(head->GetComponent<CatsParts>(), this, "the head's CatsParts")->Reset();
    Require(head->GetComponent<engine::SphereCollider>(), this, "the head's SphereCollider")->SetEnabled(true);
    Require(_uvScript, this, "the sibling CatPartsUvChanger")->ChangeUvAllParts(num);
    _isHeadRigidBodyPosAdjust = true;
    _isStartFall = false;
    // Hides the parts until the next ShowFluid; the actor's own active state is not changed here.
    Require(_catPartsBase, this, "_catPartsBase")->SetActive(false);
}

// Changes the skin alone, so it can be used while the cat is shown: visibility, collider and fall
// state stay as they are.
void CatFluidController::ChangeCatUv(int num) { Require(_uvScript, this, "the sibling CatPartsUvChanger")->ChangeUvAllParts(num); }

}  // namespace pourpaw
