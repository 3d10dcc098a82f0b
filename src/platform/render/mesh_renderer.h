// Draws the MeshFilter's mesh on the same object with a material, while the object is
// active and the renderer enabled.
#pragma once

#include "platform/component.h"
#include "platform/render/material.h"

namespace engine {

template <class T>
class TypeBuilder;

class MeshRenderer : public Component {
public:
    Material material;
    int sortingOrder = 0;     // among transparent objects: higher drawn later

    static void Describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
