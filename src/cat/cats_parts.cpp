#include "cat/cats_parts.h"

#include "cat/cat_fluid_controller.h"
#include "game/define_set.h"
#include "platform/game_object.h"
#include "platform/physics/collider.h"
#include "platform/type_registry.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(CatsParts)

void CatsParts::Describe(engine::TypeBuilder<CatsParts>& t) { t.Required("_fluidScript", &CatsParts::_fluidScript); }

namespace {
bool IsWall(const engine::RigidBodyContact& contact) {
    // A collider destroyed during the contact can no longer be told apart; it is not counted.
    if (!contact.other) return false;
    const engine::GameObject* go = contact.other->gameObject();
    return go->CompareTag(DefineSet::Tags::IN_WALL) || go->CompareTag(DefineSet::Tags::OUT_WALL);
}
}  // namespace

void CatsParts::OnContactBegin(const engine::RigidBodyContact& contact) {
    if (!IsWall(contact)) return;
    // While the head touches any wall it stays where the physics put it.
    if (_collisionNum++ == 0) _fluidScript->SetHeadPosAdjustEnabled(false);
}

void CatsParts::OnContactEnd(const engine::RigidBodyContact& contact) {
    // An end without a counted begin (the counter was reset while the head touched a wall,
    // and hiding the head then ended that contact) must not drive the count below zero, or
    // the next wall would no longer switch the adjustment off.
    if (!IsWall(contact) || _collisionNum == 0) return;
    if (--_collisionNum == 0) _fluidScript->SetHeadPosAdjustEnabled(true);
}

}  // namespace pourpaw
