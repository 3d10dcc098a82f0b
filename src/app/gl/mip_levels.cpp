/*
 * Builds a texture's smaller levels by averaging blocks of pixels and uploads them one by one,
 * each made from the level before it.
 */
#include "app/gl/mip_levels.h"

#include <algorithm>

namespace pourpaw::gl {

void HalfSize(const std::uint8_t* pixels, int width, int height, int channels, std::vector<std::uint8_t>& out) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    out.resize(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        // The last row runs to the full height: of 5 rows h is 2, so row 0 averages rows 0 and 1,
        // and row 1 averages rows 2 to 4.
        const int y0 = 2 * y, y1 = y == h - 1 ? height : std::min(height, 2 * y + 2);
        for (int x = 0; x < w; ++x) {
            const int x0 = 2 * x, x1 = x == w - 1 ? width : std::min(width, 2 * x + 2);
            const int n = (y1 - y0) * (x1 - x0);
            for (int c = 0; c < channels; ++c) {
                int sum = 0;
                for (int sy = y0; sy < y1; ++sy)
                    for (int sx = x0; sx < x1; ++sx)
                        sum += pixels[(static_cast<size_t>(sy) * width + sx) * channels + c];
                // Adding n / 2 rounds to the nearest: 1, 2, 2, 2 sum to 7, and (7 + 2) / 4 gives
                // 2, not 1.
                out[(static_cast<size_t>(y) * w + x) * channels + c] = static_cast<std::uint8_t>((sum + n / 2) / n);
            }
        }
    }
}

void UploadLevels(GLint internalFormat, GLenum format, int width, int height, const std::uint8_t* pixels,
                  int maxLevel) {
    const int channels = format == GL_RED ? 1 : 4;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::vector<std::uint8_t> a, b;
    const std::uint8_t* level = pixels;
    int last = 0;
    for (int i = 1; i <= maxLevel && (width > 1 || height > 1); ++i) {
        HalfSize(level, width, height, channels, a);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        glTexImage2D(GL_TEXTURE_2D, i, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE, a.data());
        // The next round reads b while HalfSize overwrites a, so source and result stay apart.
        std::swap(a, b);
        level = b.data();
        last = i;
    }
    // GL counts a mipmapped texture as incomplete when levels up to this limit are missing.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, last);
}

}  // namespace pourpaw::gl
