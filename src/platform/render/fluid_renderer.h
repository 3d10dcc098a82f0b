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

    static void Describe(TypeBuilder<FluidRenderer>& t);
};

}  // namespace engine
