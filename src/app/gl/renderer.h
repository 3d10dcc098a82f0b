// Draws the engine's scene: meshes lit by the scene's lights through the main camera, each
// fluid body as one liquid surface, particle bursts, then the interface and the code-drawn
// labels. Everything goes to an offscreen target first, so a frame can be read back for a
// screenshot exactly as shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/gl/font.h"
#include "app/gl/gpu_pass_timer.h"
#include "app/gl/gl_api.h"
#include "app/gl/image_file.h"
#include "app/gl/shader.h"
#include "app/gl/textures.h"
#include "app/gl/view_layer_cache.h"
#include "platform/engine.h"
#include "platform/math.h"

namespace engine {
class Camera;
class Mesh;
class MeshRenderer;
class FluidActor;
class FluidRenderer;
class GameObject;
struct Rect;
}  // namespace engine

namespace pourpaw::gl {

struct RenderStats {
    int meshes = 0;
    int fluidParticles = 0;
    int effectParticles = 0;
    int uiQuads = 0;
};

class Renderer {
public:
    // Needs a current GL 3.3 (or ES 3.0) context. Throws std::runtime_error when a shader
    // does not build.
    Renderer(const std::filesystem::path& artDir, GlslDialect dialect = GlslDialect::Desktop330);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Draws one frame of the engine's current state into a width × height target and shows
    // it on the bound default framebuffer.
    void Draw(engine::Engine& engine, int width, int height);
    // The last drawn frame.
    ImageRgba ReadFrame() const;
    const RenderStats& stats() const { return _stats; }
    bool hasFont() const { return _fontLoaded; }
    // What the start took (ms): compiling the shaders, finding and mapping the font; and the
    // pictures read and uploaded so far (they load when first drawn).
    double shaderMs() const { return _shaderMs; }
    double fontMs() const { return _fontMs; }
    double picturesMs() const { return _textures.loadMs(); }
    // Times each pass on the GPU from now on (see GpuPassTimer).
    void EnablePassTiming(GpuPassTimer::Mode mode) { _passTimer.Enable(mode); }
    const GpuPassTimer& passTimer() const { return _passTimer; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
    };
    struct SpriteVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct Drawable {
        engine::MeshRenderer* renderer;
        engine::Mesh* mesh;
        float sortKey;
    };

    void EnsureTargets(int width, int height);
    void CollectScene(engine::Engine& engine);
    // Moves the opaque unlit meshes under the camera from the opaque list to the view layer
    // and sets the layer's key.
    void SplitViewLayer(const engine::Camera& cam, const engine::Matrix4x4& proj, engine::Color background);
    void DrawMeshes(const std::vector<Drawable>& list, const engine::Matrix4x4& viewProj, engine::Vector3 cameraPos,
                    engine::Color ambient);
    void DrawFluids(const engine::Matrix4x4& view, const engine::Matrix4x4& proj);
    void DrawEffects(const engine::Camera& cam, const engine::Matrix4x4& viewProj);
    void DrawInterface(engine::Engine& engine);
    GpuMesh& Upload(engine::Mesh& mesh);

    // Interface helpers (renderer_ui.cpp).
    void DrawUiObject(engine::GameObject* go, float alpha);
    void DrawImage(engine::GameObject* go, const engine::Rect& r, float alpha);
    void DrawText(const std::string& text, const engine::Rect& r, int anchor, float pixelSize, engine::Color color,
                  bool bold);
    void PushQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, engine::Color c);
    // The kinds of flat quad, each with its own program.
    enum class SpriteKind { Picture, Text, SoftDot };
    void SetBatch(GLuint texture, SpriteKind kind);
    Shader& SpriteProgram(SpriteKind kind) { return _sprites[static_cast<int>(kind)]; }
    void FlushBatch();

    Textures _textures;
    Font _font;
    bool _fontLoaded = false;
    Shader _mesh, _unlit, _splat, _fluid;
    Shader _sprites[3];  // by SpriteKind
    std::unordered_map<const engine::Mesh*, GpuMesh> _gpuMeshes;
    std::uint64_t _frame = 0;

    // Offscreen targets: the scene (colour + depth) and the fluid field.
    GLuint _sceneFbo = 0, _sceneColor = 0, _sceneDepth = 0;
    GLuint _fieldFbo = 0, _fieldColor = 0;
    int _width = 0, _height = 0;
    int _fieldWidth = 0, _fieldHeight = 0;

    // Geometry streams.
    GLuint _quadVao = 0, _quadVbo = 0, _instanceVbo = 0;  // fluid splats
    GLuint _fullVao = 0, _fullVbo = 0;                    // one big triangle
    GLuint _spriteVao = 0, _spriteVbo = 0;
    std::vector<float> _instances;
    std::vector<SpriteVertex> _batch;
    GLuint _batchTexture = 0;
    SpriteKind _batchKind = SpriteKind::Picture;
    engine::Matrix4x4 _batchMatrix;

    // Per-frame lists, kept to reuse their storage.
    std::vector<Drawable> _opaque, _transparent, _viewLayer;
    ViewLayerCache _viewLayerCache;
    ViewLayerCache::Key _viewLayerKey;
    std::vector<engine::FluidActor*> _fluids;
    std::vector<engine::GameObject*> _canvases;
    std::u32string _codepoints;
    std::vector<std::pair<size_t, float>> _lineBreaks;

    engine::Vector4 _lightPos[4];
    engine::Vector4 _lightColor[4];
    int _lightCount = 0, _directionalCount = 0;  // directional lights first
    engine::Vector3 _keyLightDir{0.3f, -1, 0.5f};
    RenderStats _stats;
    GpuPassTimer _passTimer;
    double _shaderMs = 0, _fontMs = 0;
};

}  // namespace pourpaw::gl
