// PNG files: reading art, writing screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pourpaw::gl {

struct ImageRgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // rows from the bottom up, 4 bytes a pixel
    bool empty() const { return pixels.empty(); }
};

// False (with the reason in `error`) when the file is missing or not a readable image.
bool ReadPng(const std::filesystem::path& path, ImageRgba& out, std::string& error);
bool WritePng(const std::filesystem::path& path, const ImageRgba& image, std::string& error);

}  // namespace pourpaw::gl
