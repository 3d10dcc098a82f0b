// Checks of settings that scene content must provide: a missing one is reported once, with
// the component, its object and the field, instead of failing later where it is used.
#pragma once

namespace engine {
class Component;
}

namespace pourpaw::SceneContent {

// Throws std::logic_error "TYPE on 'OBJECT': FIELD is not set" when value is null.
void Require(const engine::Component* owner, const void* value, const char* field);

}  // namespace pourpaw::SceneContent
