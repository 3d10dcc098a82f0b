/*
 * Each time it is enabled or updated, derives one flag from the floor controller and applies it to
 * the CanvasGroup.
 */
#include "ui/shown_while_tilting.h"

#include "platform/game_object.h"
#include "platform/type_registry.h"
#include "platform/ui.h"
#include "stage/floor_controller.h"

namespace pourpaw {

using namespace engine;

ENGINE_REGISTER_COMPONENT(ShownWhileTilting)

void ShownWhileTilting::Describe(TypeBuilder<ShownWhileTilting>& t) {
    t.Required("_floorScript", &ShownWhileTilting::_floorScript);
    t.RequireSibling<CanvasGroup>();
}

void ShownWhileTilting::Apply() {
    // A missing controller or an empty floor list counts as not tilting, so the group is hidden.
    const bool shown = _floorScript && _floorScript->moveEnabled() && !_floorScript->floorTransList().empty();
    if (auto* group = GetComponent<CanvasGroup>()) {
        group->alpha = shown ? 1.0f : 0.0f;
        group->interactable = shown;
        group->blocksRaycasts = shown;
    }
}

}  // namespace pourpaw
