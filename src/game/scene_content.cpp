/*
 * Stops a null scene reference with an exception naming the component's type, object and field.
 */
#include "game/scene_content.h"

#include <stdexcept>
#include <string>

#include "platform/component.h"
#include "platform/game_object.h"

namespace pourpaw::SceneContent {

// The owner is read only when value is null, and must then sit on a game object.
void Require(const engine::Component* owner, const void* value, const char* field) {
    if (value) return;
    throw std::logic_error(std::string(owner->TypeName()) + " on '" + owner->gameObject()->name +
                           "': " + field + " is not set");
}

}  // namespace pourpaw::SceneContent
