// Turns the fluid solver's per-step contact report into game events: every obstacle touched
// by a cat particle closer than 0.01 is marked, each obstacle then closes its step and reports
// the first step of a contact episode as one enter event, which maps to grow, shrink, food,
// goal, floor end, fall or fall trigger. A touch of the frying pan goes to the hub directly.
#pragma once

#include <vector>

#include "platform/component.h"

namespace engine {
class FluidSolver;
struct FluidCollisionEvent;
template <class T>
class TypeBuilder;
}  // namespace engine

namespace pourpaw {

class CatFluidController;
class GameController;
class Obstacle;

class CollisionController : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<CollisionController>& t);

    // The stage's obstacles, shared by reference with their owner (the floor controller).
    void SetObstacleList(std::vector<Obstacle*>& list) { _ObstacleList = &list; }
    // The solver's contact report, once per solver step.
    void Solver_OnCollision(engine::FluidSolver* sender, const engine::FluidCollisionEvent& e);
    void OnCollisionEnterObstacle(Obstacle* script);
    void OnCollisionStayObstacle(Obstacle* script);
    void OnCollisionExitObstacle(Obstacle* script);

    const std::vector<Obstacle*>& obstacleList() const { return *_ObstacleList; }

protected:
    void OnCreate() override;

private:
    engine::FluidSolver* _solver = nullptr;
    std::vector<Obstacle*> _ownEmptyList;  // stands in until the floor controller hands its list
    std::vector<Obstacle*>* _ObstacleList = &_ownEmptyList;
    GameController* _gcScript = nullptr;
    CatFluidController* _fluidScript = nullptr;
};

}  // namespace pourpaw
