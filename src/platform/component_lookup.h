// GetComponent for the paths that look at every object each frame (the UI's hit tests, the
// main camera): the same first component that dynamic_cast<T*> accepts, with the answer for
// each dynamic type kept, so the many components that are something else cost a table look-up
// instead of a walk through the class hierarchy. Main thread only, like the scene itself.
#pragma once

#include <typeinfo>
#include <unordered_map>

#include "platform/game_object.h"

namespace engine {

template <class T>
T* CachedCast(Component* c) {
    // A type's castability never changes; a second type_info for the same type only adds an entry.
    static std::unordered_map<const std::type_info*, bool> castable;
    const std::type_info* type = &typeid(*c);
    auto it = castable.find(type);
    if (it == castable.end()) it = castable.emplace(type, dynamic_cast<T*>(c) != nullptr).first;
    return it->second ? dynamic_cast<T*>(c) : nullptr;
}

template <class T>
T* FindComponent(const GameObject* go) {
    for (const auto& c : go->components())
        if (T* t = CachedCast<T>(c.get())) return t;
    return nullptr;
}

}  // namespace engine
