// The liquid cat: a fluid actor simulated by the fluid solver, plus a rigid head part and a
// tail that ride on it. This component measures the particle cloud, places the rigid parts on
// it every frame, changes the cat's size (the uniform scale of the solver's scene object),
// re-forms the body at the start, at a fall spot or above the frying pan, and picks the skin.
//
// Sections of cat_fluid_controller.cpp:
//   set-up · measurements · parts follow · placement and size · particle operations · skins
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/routine.h"

namespace engine {
class FluidSolver;
class FluidActor;
class ParticleEffect;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatPartsUvChanger;

class CatFluidController : public engine::Component {
public:
    // Where the goal sequence drops the cat, above the frying pan (world).
    static constexpr engine::Vector3 FALL_PAN_POS{7.21f, -13.0f, 10.4f};
    // The head part's local rotation on the parts base.
    static constexpr engine::Vector3 LOWPARTS_LOCAL_ANGLE{0.0f, -90.0f, 0.0f};
    static constexpr float PARTS_X_DIFF = 0.1f;          // parts base ahead of the centre (solver units)
    static constexpr float PARTS_Y_DIFF = 0.55f;         // parts base above the centre (solver units)
    static constexpr float STRETCH_Y_DIFF = 1.2f;        // top-to-bottom height that counts as stretched
    static constexpr float PARTS_STRETCH_Y_DIFF = 0.45f; // how far stretched parts sink (world units)

    static void Describe(engine::TypeBuilder<CatFluidController>& t);

    // --- measurements (solver space; one pass each, no allocation) -----------------------
    // Mass-weighted mean of the actor's particle positions. When no particle has a positive
    // inverse mass the plain mean of the positions is returned, and zero for an empty actor,
    // so that a frozen body still gives a finite place.
    engine::Vector4 GetCenterOfMass() const;
    // Solver indices of the particle nearest to cpos, the highest and the lowest; 0 when none.
    void GetParticleIndex(engine::Vector4 cpos, int& nearestIndex, int& topIndex, int& bottomIndex) const;
    // Heading in degrees (0 … 360) of a horizontal velocity, 0 for (-1, 0), 90 for (0, 1).
    float Velocity2ToAngle(engine::Vector2 velv2) const;
    // Logs "invMasses[i]=w" for every particle of the solver.
    void TestFluid() const;

    // --- parts follow (every rendered frame) ---------------------------------------------
    void UpdatePartsPos();
    void UpdatePartsPosInFall();
    void SetPartsAngleToVelocity(bool b);
    void SetStartFall();
    void SetHeaderColliderEnabled(bool b);
    void SetHeadPosAdjustEnabled(bool b);

    // --- placement and size ---------------------------------------------------------------
    void ShowFluid(engine::Vector3 pos);   // shown 3 units above pos, full size
    void ResetStartPosition();             // back above the start, full size, re-formed
    void SetFallPosition(engine::Vector3 fallPos);  // 20 above the spot, twice the size
    void SetFallPanPosition();             // above the pan, twice the size
    void OnCollisionAddCube();             // grow one step
    void OnCollisionReduceCube();          // shrink one step
    void ResetAndAdjustSolvePos();         // re-form where the body is
    void StartParticleAdd(engine::Vector3 pos);
    void StartParticleReduce(engine::Vector3 pos);
    void ChangeSizeReset();
    void TestReset();

    // --- particle operations --------------------------------------------------------------
    void SetAllVelocityZero();
    void FreezeParticles();

    // --- skins ------------------------------------------------------------------------------
    void SelectCatParts(int num);  // new stage: pattern num, parts reset and hidden
    void ChangeCatUv(int num);

    // Read-only views of the state, for the dispatcher, the sandbox and tests.
    engine::FluidSolver* solver() const { return _solver; }
    engine::FluidActor* actor() const { return _actor; }
    bool isStartFluid() const { return _isStartFluid; }
    bool isStartFall() const { return _isStartFall; }
    bool isPartsAngleToVelocity() const { return _isPartsAngleToVelocity; }
    bool isHeadRigidBodyPosAdjust() const { return _isHeadRigidBodyPosAdjust; }
    float topDiffY() const { return _topDiffY; }
    engine::Vector3 startPos() const { return _startPos; }
    engine::Vector3 partsInitPos() const { return _partsInitPos; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::Routine ShowTailDelay();
    // Puts the solver's scene object at a world position and resets the actor there.
    void PlaceSolverAndReset(engine::Vector3 worldPos);

    engine::FluidSolver* _solver = nullptr;
    engine::FluidActor* _actor = nullptr;
    engine::GameObject* _catPartsBase = nullptr;
    engine::GameObject* _catParts = nullptr;
    engine::GameObject* _catTail = nullptr;
    std::vector<engine::ParticleEffect*> _particleReduceList;
    std::vector<engine::ParticleEffect*> _particleAddList;
    engine::Transform* _transPartsBase = nullptr;
    engine::Transform* _transParts = nullptr;
    engine::Transform* _transSolver = nullptr;
    float _topDiffY = -1.0f;
    engine::Vector3 _startPos;
    bool _isStartFluid = false;
    bool _isPartsAngleToVelocity = false;
    bool _isHeadRigidBodyPosAdjust = false;
    bool _isStartFall = false;
    engine::Vector3 _partsInitPos;
    CatPartsUvChanger* _uvScript = nullptr;
};

}  // namespace pourpaw
