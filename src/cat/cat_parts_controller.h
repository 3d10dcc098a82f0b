// A second, simpler follower for a cat's rigid parts: places a parts base on a fluid actor
// every frame (no switches, stretch or head handling) and logs touches of grow and shrink
// blocks. It keeps the tail and the ears but moves only the parts base.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {
class FluidSolver;
class FluidActor;
struct FluidCollisionEvent;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatPartsController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CatPartsController>& t);

    void UpdatePartsPos();
    engine::Vector4 GetCenterOfMass() const;
    void GetParticleIndex(engine::Vector4 cpos, int& nearestIndex, int& topIndex) const;
    float Velocity2ToAngle(engine::Vector2 velv2) const;
    void LoadMesh();  // resets the actor: every particle back to its initial place, at rest
    void Solver_OnCollision(engine::FluidSolver* sender, const engine::FluidCollisionEvent& e);

    float topDiffY() const { return _topDiffY; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    engine::FluidActor* _actor = nullptr;
    engine::GameObject* _catTail = nullptr;
    engine::GameObject* _catMimi = nullptr;
    engine::GameObject* _catPartsBase = nullptr;
    engine::Transform* _transParts = nullptr;
    engine::Transform* _transSolver = nullptr;
    engine::Transform* _transTail = nullptr;
    engine::Transform* _transMimi = nullptr;
    float _topDiffY = -1.0f;
};

}  // namespace pourpaw
