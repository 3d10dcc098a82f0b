/*
 * Registers Material as a struct, since it is no Component and is held by value, as in
 * MeshRenderer::material, and binds its members to text names.
 */
#include "platform/render/material.h"

#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_STRUCT(Material)

void Material::Describe(TypeBuilder<Material>& t) {
    t.Field("color", &Material::color)
        .Field("texture", &Material::texture)
        .Field("textureScale", &Material::textureScale)
        .Field("textureOffset", &Material::textureOffset)
        .Field("smoothness", &Material::smoothness)
        .Field("emission", &Material::emission)
        .Field("unlit", &Material::unlit)
        .Field("transparent", &Material::transparent);
}

}  // namespace engine
