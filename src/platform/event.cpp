#include "platform/event.h"

#include "platform/engine.h"

namespace engine {

void Event::Invoke() const {
    // Copies: a listener may change the list.
    auto bound = _bound;
    auto listeners = _listeners;
    for (const auto& b : bound) Engine::Guarded(nullptr, b.description, b.call);
    for (const auto& l : listeners) Engine::Guarded(nullptr, "an event listener", l);
}

}  // namespace engine
