// GL textures of the generated art, loaded by name on first use. A missing picture is
// reported once and drawn as plain white, so the colour still shows.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "app/gl/gl_api.h"

namespace pourpaw::gl {

struct TextureInfo {
    GLuint id = 0;
    int width = 1, height = 1;
};

class Textures {
public:
    explicit Textures(std::filesystem::path artDir) : _artDir(std::move(artDir)) {}
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    // The picture NAME.png of the art directory, or white for an empty name or a missing file.
    const TextureInfo& Get(const std::string& name);
    const TextureInfo& White();
    // Milliseconds spent reading and uploading pictures so far.
    double loadMs() const { return _loadMs; }

private:
    std::filesystem::path _artDir;
    std::unordered_map<std::string, TextureInfo> _byName;
    TextureInfo _white;
    double _loadMs = 0;
};

// A 2D texture from RGBA pixels (rows bottom up), mipmapped, clamped at the edges.
GLuint UploadTexture(int width, int height, const unsigned char* rgba, bool mipmaps);

}  // namespace pourpaw::gl
