// How a surface looks: a colour, optionally multiplied by a picture (a generated art PNG by
// name), and simple lighting settings.
#pragma once

#include <string>

#include "platform/math.h"

namespace engine {

template <class T>
class TypeBuilder;

struct Material {
    Color color = Color::white();
    std::string texture;        // art name (assets/art/NAME.svg); empty: colour only
    Vector2 textureScale = Vector2::one();
    Vector2 textureOffset = Vector2::zero();
    float smoothness = 0.3f;    // 0 matte … 1 glossy highlight
    Color emission = Color::black();
    bool unlit = false;         // colour as is, no shading
    bool transparent = false;   // blended by alpha, drawn after the opaque objects

    static void Describe(TypeBuilder<Material>& t);
};

}  // namespace engine
