/*
 * Handles one fluid contact report in two passes. The first walks the contacts, resolves each near
 * one to the component that owns its collider, and marks the obstacle there or notes that the pan
 * was touched. The second walks the shared obstacle list and calls EndFlame on its entries with
 * three callbacks, of which the enter callback picks a hub or cat method by the obstacle's type.
 * OnCreate has to run first, because it checks the pointers that both passes use untested and then
 * subscribes the handler.
 */
#include "cat/collision_controller.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "cat/cat_fluid_controller.h"
#include "game/define_set.h"
#include "game/game_controller.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/physics/collider_registry.h"
#include "platform/type_registry.h"
#include "stage/obstacle.h"
#include "stage/stage_item_food.h"

namespace pourpaw {

using Tags = DefineSet::Tags;
using ObstacleType = Obstacle::ObstacleType;

ENGINE_REGISTER_COMPONENT(CollisionController)

void CollisionController::Describe(engine::TypeBuilder<CollisionController>& t) {
    t.Field("_solver", &CollisionController::_solver);
}

namespace {
// The frying pan's tag is not in this list, so the caller tests it in a branch of its own.
bool IsObstacleTag(const engine::GameObject* go) {
    for (const char* tag : {Tags::ADD_CUBE, Tags::REDUCE_CUBE, Tags::ITEM01, Tags::GOAL_CUBE, Tags::FLOOR_END_CUBE,
                            Tags::FALL_CUBE, Tags::FALL_TRIGGER_CUBE})
        if (go->CompareTag(tag)) return true;
    return false;
}

// Throws and so does not return, which lets callers use their pointer right after the null test.
[[noreturn]] void MissingComponent(const engine::GameObject* go, std::string_view what) {
    throw std::logic_error("CollisionController: '" + go->name + "' (tag " + go->tag + ") has no " +
                           std::string(what) + " component");
}
}  // namespace

void CollisionController::OnCreate() {
    _gcScript = GetComponent<GameController>();
    _fluidScript = GetComponent<CatFluidController>();
    // Without these the report is not subscribed at all, rather than dispatched into nothing.
    const std::string where = "CollisionController on '" + gameObject()->name + "': ";
    if (!_gcScript) throw std::logic_error(where + "needs a GameController on the same object");
    if (!_fluidScript) throw std::logic_error(where + "needs a CatFluidController on the same object");
    if (!_solver) throw std::logic_error(where + "_solver is not set");
    _solver->AddCollisionListener(
        this, [this](engine::FluidSolver* sender, const engine::FluidCollisionEvent& e) { Solver_OnCollision(sender, e); });
}

void CollisionController::Solver_OnCollision(engine::FluidSolver* sender, const engine::FluidCollisionEvent& e) {
    // Collider indices are resolved in the sender's registry; with a null sender the solver that
    // OnCreate checked stands in.
    const engine::ColliderRegistry& registry = sender ? sender->colliderRegistry() : _solver->colliderRegistry();
    bool pan = false;
    // A contact at 0.01 or farther is skipped, and the negated test drops a NaN distance as well.
    for (const engine::FluidContact& contact : e.contacts) {
        // A single-precision distance against the double-precision limit.
        if (!(static_cast<double>(contact.distance) < 0.01)) continue;
        engine::Component* owner = registry.GetOwner(contact.colliderIndex);
        if (!owner) continue;
        const engine::GameObject* go = owner->gameObject();
        if (IsObstacleTag(go)) {
            // Several particles can touch one block, so it may be marked more than once per
            // report; the game event waits for EndFlame below.
            auto* obstacle = go->GetComponent<Obstacle>();
            if (!obstacle) MissingComponent(go, "Obstacle");
            obstacle->SetCollision();
        } else if (go->CompareTag(Tags::FRYING_PAN)) {
            pan = true;
        }
    }
    // The flag folds many pan contacts into one call per report. There is no enter or exit
    // tracking here, so the call repeats in later reports while the touch lasts.
    if (pan) _gcScript->OnFlyingPan();

    // Indexed, with the size read each time: an event may lead the stage to change the list.
    std::vector<Obstacle*>& list = *_ObstacleList;
    for (size_t i = 0; i < list.size(); ++i) {
        // Copied out of the list so that the callbacks keep this obstacle even if the list changes
        // while EndFlame runs.
        Obstacle* obstacle = list[i];
        obstacle->EndFlame([this, obstacle] { OnCollisionEnterObstacle(obstacle); },
                           [this, obstacle] { OnCollisionStayObstacle(obstacle); },
                           [this, obstacle] { OnCollisionExitObstacle(obstacle); });
    }
}

void CollisionController::OnCollisionEnterObstacle(Obstacle* script) {
    switch (script->type) {
        case ObstacleType::AddCube: _fluidScript->OnCollisionAddCube(); break;
        case ObstacleType::ReduceCube: _fluidScript->OnCollisionReduceCube(); break;
        case ObstacleType::Item01: {
            // The hub gets the item number before the food component is looked up.
            _gcScript->OnGetItem(script->number);
            auto* food = script->GetComponent<StageItemFood>();
            if (!food) MissingComponent(script->gameObject(), "StageItemFood");
            food->StartGetAction();
            break;
        }
        case ObstacleType::Goal: _gcScript->OnGoal(); break;
        case ObstacleType::FloorGoal: _gcScript->OnEndFloor(); break;
        case ObstacleType::Fall: _gcScript->OnFall(script->number); break;
        case ObstacleType::FallTrigger: _gcScript->OnStartFall(); break;
        default: break;  // a value outside the kinds does nothing
    }
}

void CollisionController::OnCollisionStayObstacle(Obstacle*) {}

void CollisionController::OnCollisionExitObstacle(Obstacle*) {}

}  // namespace pourpaw
