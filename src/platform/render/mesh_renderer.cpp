/*
 * Binds the material and the sorting order to text names for the type registry.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer)

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Field("material", &MeshRenderer::material)
        .Field("sortingOrder", &MeshRenderer::sortingOrder);
}

}  // namespace engine
