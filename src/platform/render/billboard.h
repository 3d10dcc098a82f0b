// Turns its object to face the main camera (a picture on a Quad stays flat to the screen),
// optionally standing it out of its parent towards the camera so that it shows in front of
// the parent's own mesh (a face on a head). Applied every frame and again by the renderer
// just before drawing, so it follows parents moved later in the frame.
#pragma once

#include "platform/component.h"

namespace engine {

template <class T>
class TypeBuilder;

class Billboard : public Component {
public:
    float towardCamera = 0;  // distance from the parent's centre towards the camera, in parent units
    float up = 0;            // and this far up the screen (parent units), for parts above a centre
    bool upright = false;    // turn about the world vertical only (stays standing)

    static void Describe(TypeBuilder<Billboard>& t);
    void Apply();

protected:
    void OnUpdate() override { Apply(); }
};

}  // namespace engine
