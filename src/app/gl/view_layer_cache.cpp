/*
 * Keeps a drawn layer in an offscreen colour and depth target that can be copied into other
 * framebuffers. A caller asks IsCurrent, and on false calls BeginRedraw, which leaves the target
 * bound for drawing; CopyTo then serves each frame until the key or size changes. Release drops
 * the target, after which IsCurrent is false until the next BeginRedraw.
 */
#include "app/gl/view_layer_cache.h"

#include <stdexcept>

namespace pourpaw::gl {

ViewLayerCache::~ViewLayerCache() { Release(); }

bool ViewLayerCache::IsCurrent(const Key& key, int width, int height) const {
    return _valid && width == _width && height == _height && key == _key;
}

void ViewLayerCache::BeginRedraw(const Key& key, int width, int height) {
    // A new key at the same size reuses the textures; a new size replaces them.
    if (!_fbo || width != _width || height != _height) {
        Release();
        glGenFramebuffers(1, &_fbo);
        glGenTextures(1, &_color);
        glGenTextures(1, &_depth);
        glBindTexture(GL_TEXTURE_2D, _color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // The same format as the scene's depth: a depth copy needs formats that match.
        glBindTexture(GL_TEXTURE_2D, _depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width, height, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, _depth, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Release clears the ids before the throw, so a later call builds the target afresh.
            Release();
            throw std::runtime_error("render: the camera layer's target is not complete");
        }
        _width = width;
        _height = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _fbo);
    _key = key;
    // Set before anything is drawn, so the caller must finish the layer before it trusts IsCurrent
    // or calls CopyTo.
    _valid = true;
}

void ViewLayerCache::CopyTo(GLuint target) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    // A blit that includes depth must use GL_NEAREST; the equal rectangles copy pixel for pixel.
    glBlitFramebuffer(0, 0, _width, _height, 0, 0, _width, _height, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    // Joins the split read and draw bindings again, so later drawing lands in the target.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

void ViewLayerCache::Release() {
    if (_fbo) glDeleteFramebuffers(1, &_fbo);
    if (_color) glDeleteTextures(1, &_color);
    if (_depth) glDeleteTextures(1, &_depth);
    // Zeroed ids make a second Release harmless, such as the destructor's.
    _fbo = _color = _depth = 0;
    _width = _height = 0;
    _valid = false;
}

}  // namespace pourpaw::gl
