/*
 * Binds a light's type, colour, intensity and range to text names for the type registry.
 */
#include "platform/render/light.h"

#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Light)

void Light::Describe(TypeBuilder<Light>& t) {
    t.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
}

}  // namespace engine
