// The pictures that ride with the camera (the kitchen wall behind the stage): opaque, unlit
// meshes under the main camera look the same from frame to frame while nothing about them
// changes, so they are drawn once into a colour + depth target of their own, and each frame
// starts from a copy of it instead of a clear. A copy costs a fraction of drawing a screenful
// of picture (on llvmpipe at 450 × 800 about 0.2 ms against 1.2 ms for the wall), and the
// depth comes along, so what lies behind the pictures stays hidden as before.
#pragma once

#include <cstdint>
#include <vector>

#include "app/gl/gl_api.h"

namespace pourpaw::gl {

class ViewLayerCache {
public:
    // Everything the layer's pixels depend on: sizes, the projection, the background, and
    // for each mesh its place relative to the camera and its look.
    struct Key {
        std::vector<float> numbers;
        std::vector<std::uint64_t> ids;  // meshes, their versions, textures
        bool operator==(const Key&) const = default;
        void Clear() {
            numbers.clear();
            ids.clear();
        }
    };

    ViewLayerCache() = default;
    ~ViewLayerCache();
    ViewLayerCache(const ViewLayerCache&) = delete;
    ViewLayerCache& operator=(const ViewLayerCache&) = delete;

    // True when the layer drawn last had this key and size.
    bool IsCurrent(const Key& key, int width, int height) const;
    // Binds the layer's own target (made or resized as needed) and takes the key: the caller
    // clears it and draws the layer next.
    void BeginRedraw(const Key& key, int width, int height);
    // Copies the layer's colour and depth into the framebuffer `target`.
    void CopyTo(GLuint target) const;
    // Gives back the target's memory (a scene with no such layer).
    void Release();

private:
    GLuint _fbo = 0, _color = 0, _depth = 0;
    int _width = 0, _height = 0;
    bool _valid = false;
    Key _key;
};

}  // namespace pourpaw::gl
