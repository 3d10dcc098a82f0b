// How a fluid actor on the same object is drawn: as one liquid surface over its particles,
// with a colour, a rim and a soft highlight.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

template <class T>
class TypeBuilder;

class FluidRenderer : public Component {
public:
    Color color{1.0f, 0.72f, 0.30f, 1};  // the body
    Color rimColor{1.0f, 0.93f, 0.75f, 1};
    float highlight = 0.6f;               // strength of the soft highlight, 0 … 1
    float radiusScale = 2.2f;             // splat radius as a multiple of the particle radius
    float opacity = 0.95f;

    // A look-only stretch of the drawn body about a world point (a landing's squash, a size
    // change's wobble): the renderer scales each particle's place by it; the simulation never
    // sees it. Set by code every frame, not scene content.
    Vector3 shapeScale{1, 1, 1};
    Vector3 shapePivot;

    static void Describe(TypeBuilder<FluidRenderer>& t);
};

}  // namespace engine
