/*
 * Carries pictures between PNG files and ImageRgba through the stb library, turning the rows over
 * both ways, since files run from the top down and the pixels in memory from the bottom up.
 */
#include "app/gl/image_file.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_FOPEN_OVERRIDE
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace pourpaw::gl {

bool ReadPng(const std::filesystem::path& path, ImageRgba& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);
    // The 4 makes stb widen grey or RGB files to RGBA, so the copy below counts 4 bytes a pixel
    // whatever n says.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    if (!data) {
        error = path.string() + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable");
        return false;
    }
    out.width = w;
    out.height = h;
    out.pixels.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

bool WritePng(const std::filesystem::path& path, const ImageRgba& image, std::string& error) {
    // stb gets a bare pointer and reads width * height * 4 bytes from it, so a mismatch must stop
    // here.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = path.string() + ": no image to write";
        return false;
    }
    // Files hold rows from the top down.
    stbi_flip_vertically_on_write(1);
    if (!stbi_write_png(path.string().c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        error = path.string() + ": cannot write the file";
        return false;
    }
    return true;
}

}  // namespace pourpaw::gl
