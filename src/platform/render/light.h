// A light: directional (shining along the transform's forward) or a point light with a range.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace engine {

template <class T>
class TypeBuilder;

enum class LightType { Directional = 0, Point = 1 };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;  // point lights: no light beyond this distance

    static void Describe(TypeBuilder<Light>& t);
};

}  // namespace engine
