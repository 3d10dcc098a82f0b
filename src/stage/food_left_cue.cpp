/*
 * Each frame this finds the floor the cat is on, measures how near the cat's centre is to that
 * floor's exits and counts the food still showing there. Near an exit with food left, it starts a
 * countdown. A second pass over the same block list turns that countdown, or a clock staggered by
 * item number, into a swell of the food pictures. Nothing runs until the game, floor and fluid
 * links are all set.
 */
#include "stage/food_left_cue.h"

#include <cmath>

#include "cat/cat_fluid_controller.h"
#include "game/game_controller.h"
#include "game/sounds.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/game_object.h"
#include "platform/transform.h"
#include "platform/type_registry.h"
#include "stage/floor_controller.h"
#include "stage/obstacle.h"
#include "stage/stage_item_food.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(FoodLeftCue)

void FoodLeftCue::Describe(TypeBuilder<FoodLeftCue>& t) {
    t.Field("_gameScript", &FoodLeftCue::_gameScript)
        .Field("_floorScript", &FoodLeftCue::_floorScript)
        .Field("_fluidScript", &FoodLeftCue::_fluidScript)
        .Field("warnDistance", &FoodLeftCue::warnDistance)
        .Field("warnSeconds", &FoodLeftCue::warnSeconds)
        .Field("glintPeriod", &FoodLeftCue::glintPeriod);
}

namespace {
// Climbs the parent chain, so a transform counts as under itself and a null one is under nothing.
bool Under(const Transform* t, const Transform* ancestor) {
    for (; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}
}  // namespace

void FoodLeftCue::Pulse(Transform* picture, float amount) {
    // The scale at the first pulse is kept as the rest size. Each later scale is computed from it,
    // so swells don't add up and an amount of 0 restores the picture.
    auto it = _baseScale.find(picture);
    if (it == _baseScale.end()) it = _baseScale.emplace(picture, picture->localScale()).first;
    picture->SetLocalScale(it->second * (1 + amount));
}

void FoodLeftCue::OnUpdate() {
    if (!_gameScript || !_floorScript || !_fluidScript) return;
    const float dt = Time::deltaTime();
    _time += dt;
    _warnLeft = std::max(0.0f, _warnLeft - dt);
    // A new stage or a return to a lower floor number rearms the warning, so a retry from floor 3
    // back to floor 1 can warn again.
    if (_gameScript->NowStage() != _lastStage || _gameScript->nowFloor() < _warnedFloor) _warnedFloor = 0;
    _lastStage = _gameScript->NowStage();
    const int floor = _gameScript->nowFloor();
    const auto& floors = _floorScript->floorTransList();
    if (floor < 1 || floor > static_cast<int>(floors.size())) return;
    const Transform* here = floors[static_cast<size_t>(floor - 1)];

    // The cat's centre, and how near it is to this floor's way out.
    FluidSolver* solver = _fluidScript->solver();
    const Vector4 c = _fluidScript->GetCenterOfMass();
    const Transform* space = solver ? solver->transform() : nullptr;
    // Brings the solver's local centre into world space: with the solver at (0, 5, 0) and scale 2,
    // a centre of (1, 0, 0) lands at (2, 5, 0).
    const Vector3 cat = space ? space->position() + Vector3(c.x, c.y, c.z) * space->lossyScale().x : Vector3::zero();
    bool nearExit = false;
    int left = 0;
    for (Obstacle* o : _floorScript->obstacleList()) {
        if (!o || !Under(o->transform(), here)) continue;
        const Vector3 p = o->transform()->position();
        if (o->type == Obstacle::ObstacleType::FloorGoal || o->type == Obstacle::ObstacleType::Goal)
            nearExit = nearExit || std::hypot(p.x - cat.x, p.z - cat.z) < warnDistance;
        else if (o->type == Obstacle::ObstacleType::Item01 && o->gameObject()->activeSelf())
            ++left;
    }
    // Remembering the floor keeps the sound from repeating on every frame the cat stays near the
    // exit.
    if (_floorScript->moveEnabled() && nearExit && left > 0 && _warnedFloor != floor) {
        _warnedFloor = floor;
        _warnLeft = warnSeconds;
        ++_warnings;
        Sounds::Play(Sounds::kWarn);
    }

    // The glint: a quick swell once a period (staggered per food); while warned, a fast pulse.
    for (Obstacle* o : _floorScript->obstacleList()) {
        if (!o || o->type != Obstacle::ObstacleType::Item01 || !o->gameObject()->activeSelf()) continue;
        auto* item = o->gameObject()->GetComponent<StageItemFood>();
        GameObject* look = item ? item->look() : nullptr;
        if (!look) continue;
        float amount = 0;
        // Food on other floors keeps amount 0, which puts its pictures back to rest size after the
        // cat moves on.
        if (Under(o->transform(), here)) {
            if (_warnLeft > 0) {
                amount = 0.22f * std::fabs(std::sin(_time * 14.0f));
            } else {
                // Item 1 starts at phase 0.37 and first glints at about 1.13 s with a 1.8 s
                // period. The swell fills the first 15% of a period, 0.27 s, and peaks at 1.14
                // times the rest size.
                const float phase = std::fmod(_time / glintPeriod + 0.37f * static_cast<float>(o->number), 1.0f);
                amount = phase < 0.15f ? 0.14f * std::sin(phase / 0.15f * Mathf::PI) : 0.0f;
            }
        }
        for (Transform* picture : look->transform()->children())
            if (picture->gameObject()->name == "Picture") Pulse(picture, amount);
    }
}

}  // namespace pourpaw
