/*
 * Combines a component's own flags with its object's hierarchy state to tell whether it is active.
 */
#include "platform/component.h"

#include "platform/engine.h"
#include "platform/type_registry.h"

namespace engine {

Transform* Component::transform() const { return _gameObject->transform(); }

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    // Setting the same value again returns before the object refreshes its activity.
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_gameObject) _gameObject->RefreshActive();
}

std::string_view Component::TypeName() const { return _type ? std::string_view(_type->name) : "Component"; }

}  // namespace engine
