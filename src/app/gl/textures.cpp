/*
 * Turns PNG files of the art directory into GL textures and keeps each outcome by name until the
 * object is destroyed. Get looks the name up, and on a miss checks it, reads the file, uploads the
 * pixels and stores the result, failures included. White, made on first need, stands in wherever a
 * stored id is 0. Uploads and the destructor need the GL context to be current.
 */
#include "app/gl/textures.h"

#include <chrono>

#include "app/gl/image_file.h"
#include "app/gl/mip_levels.h"
#include "platform/log.h"

namespace pourpaw::gl {

namespace {
// Art names are file stems: letters, digits, '_' and '-' only, so content cannot reach
// outside the art directory.
bool IsPlainName(const std::string& name) {
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return !name.empty();
}
}  // namespace

// The new texture stays bound to GL_TEXTURE_2D, and the caller owns the id.
GLuint UploadTexture(int width, int height, const unsigned char* rgba, bool mipmaps) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    UploadLevels(GL_RGBA8, GL_RGBA, width, height, rgba, mipmaps ? 1000 : 0);
    // A mipmap filter on a texture without its mip levels makes it incomplete, so the plain case
    // must use GL_LINEAR.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

const TextureInfo& Textures::White() {
    if (!_white.id) {
        const unsigned char px[4] = {255, 255, 255, 255};
        _white.id = UploadTexture(1, 1, px, false);
    }
    return _white;
}

const TextureInfo& Textures::Get(const std::string& name) {
    if (name.empty()) return White();
    auto it = _byName.find(name);
    // An id of 0 records an earlier failure, so the file is not tried again.
    if (it != _byName.end()) return it->second.id ? it->second : White();
    const auto start = std::chrono::steady_clock::now();
    TextureInfo info;
    ImageRgba img;
    std::string error;
    if (!IsPlainName(name)) {
        engine::Debug::LogError("render: picture name '" + name + "' is not a plain art name (letters, digits, _ and -)");
    } else if (ReadPng(_artDir / (name + ".png"), img, error)) {
        info.id = UploadTexture(img.width, img.height, img.pixels.data(), true);
        info.width = img.width;
        info.height = img.height;
    } else {
        engine::Debug::LogError("render: no picture '" + name + "': " + error);
    }
    _loadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // References into an unordered_map survive rehashing and no entry is erased, so those handed
    // out earlier stay valid.
    auto& stored = _byName.emplace(name, info).first->second;
    return stored.id ? stored : White();
}

Textures::~Textures() {
    for (auto& [name, t] : _byName)
        if (t.id) glDeleteTextures(1, &t.id);
    if (_white.id) glDeleteTextures(1, &_white.id);
}

}  // namespace pourpaw::gl
