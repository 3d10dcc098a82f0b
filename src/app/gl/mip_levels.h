// A texture's smaller levels made on the CPU, level by level with a box filter. A GL driver's
// glGenerateMipmap draws them on the GPU; on a software GL (Mesa's llvmpipe) that compiles a
// blit program the first time for each kind of texture, some 80 ms of the start each.
#pragma once

#include <cstdint>
#include <vector>

#include "app/gl/gl_api.h"

namespace pourpaw::gl {

// The next level of a w × h picture of `channels` bytes a pixel: max(1, w / 2) × max(1, h / 2)
// (GL's sizes), each pixel the rounded mean of the 2 × 2 it covers; the last column and row
// of an odd size take in the one left over, so every pixel counts.
void HalfSize(const std::uint8_t* pixels, int width, int height, int channels, std::vector<std::uint8_t>& out);

// Uploads `pixels` (rows bottom up) to the bound 2D texture as level 0 and its smaller levels
// down to 1 × 1 or `maxLevel`, whichever comes first. `format` is GL_RGBA (4 bytes a pixel) or
// GL_RED (1).
void UploadLevels(GLint internalFormat, GLenum format, int width, int height, const std::uint8_t* pixels,
                  int maxLevel = 1000);

}  // namespace pourpaw::gl
