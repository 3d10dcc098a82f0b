/*
 * Binds five look fields of a fluid's drawing to text names for the type registry; shapeScale and
 * shapePivot stay out, being set by code.
 */
#include "platform/render/fluid_renderer.h"

#include "platform/type_registry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(FluidRenderer)

void FluidRenderer::Describe(TypeBuilder<FluidRenderer>& t) {
    t.Field("color", &FluidRenderer::color)
        .Field("rimColor", &FluidRenderer::rimColor)
        .Field("highlight", &FluidRenderer::highlight)
        .Field("radiusScale", &FluidRenderer::radiusScale)
        .Field("opacity", &FluidRenderer::opacity);
}

}  // namespace engine
