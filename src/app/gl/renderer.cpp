/*
 * Draws the game objects and the interface into an off-screen target, then copies that to the
 * window. Draw sizes the targets, lets CollectScene sort the live components into lists, and works
 * through them in a fixed order: pictures riding with the camera, solid meshes, liquid bodies,
 * transparent meshes, effect sprites, interface. Solids and liquid write the depth that later
 * passes are tested against, so the order matters. The passes share GL's state and count on what
 * the one before leaves set. Meshes reach the GPU through Upload, which keeps a copy until it has
 * gone unused for a while.
 */
#include "app/gl/renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "app/gl/shaders.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/log.h"
#include "platform/render/billboard.h"
#include "platform/render/camera.h"
#include "platform/render/fluid_renderer.h"
#include "platform/render/light.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/ui.h"

namespace pourpaw::gl {

using namespace engine;

namespace {

// A vertex array over a static buffer of positions (three floats each) at attribute 0; it
// stays bound so that callers can add more streams.
void MakePositionVao(const float* positions, size_t bytes, GLuint& vao, GLuint& vbo) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), positions, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The pointer call records the buffer bound at this moment, so vbo has to be bound first;
    // afterwards a caller may bind another buffer for another attribute without disturbing this
    // one.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
}

void SetMatrix(GLint loc, const Matrix4x4& m) { glUniformMatrix4fv(loc, 1, GL_FALSE, m.m); }
void SetColor(GLint loc, Color c) { glUniform4f(loc, c.r, c.g, c.b, c.a); }

// The inverse transpose of the model matrix's upper 3 × 3, column-major.
void NormalMatrix(const Matrix4x4& model, float out[9]) {
    // Element (r, c) of the result is read from inv(c, r), which does the transposing. The inverse
    // keeps normals upright under uneven scale: a scale of 2 along x halves a normal's x, so it
    // stays perpendicular to the stretched surface.
    Matrix4x4 inv = model.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv(c, r);
}

// Stands in for actors without a FluidRenderer of their own. It is attached to no object, which is
// why DrawFluids asks for gameObject() before it looks at enabled().
FluidRenderer kDefaultFluidLook;

double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

// Needs a current GL context. A font that fails to load is logged and the start goes on without
// texts. The screen-sized targets are left to the first Draw, when the size is known.
Renderer::Renderer(const std::filesystem::path& artDir, GlslDialect dialect) : _textures(artDir) {
    auto start = std::chrono::steady_clock::now();
    _mesh.Build("mesh", dialect, shaders::kMeshVertex, shaders::kMeshFragment);
    _unlit.Build("unlit mesh", dialect, shaders::kMeshVertex, shaders::kUnlitFragment);
    _splat.Build("fluid splat", dialect, shaders::kSplatVertex, shaders::kSplatFragment);
    _fluid.Build("fluid surface", dialect, shaders::kFullscreenVertex, shaders::kFluidFragment);
    // The three sprite programs share one vertex shader, so the single vertex layout set up for
    // _spriteVao below serves them all.
    SpriteProgram(SpriteKind::Picture).Build("picture", dialect, shaders::kSpriteVertex, shaders::kPictureFragment);
    SpriteProgram(SpriteKind::Text).Build("text", dialect, shaders::kSpriteVertex, shaders::kTextFragment);
    SpriteProgram(SpriteKind::SoftDot).Build("soft dot", dialect, shaders::kSpriteVertex, shaders::kSoftDotFragment);
    _shaderMs = MsSince(start);

    start = std::chrono::steady_clock::now();
    std::string error;
    _fontLoaded = _font.Load(error);
    if (!_fontLoaded) Debug::LogError("render: no font, texts are not drawn: " + error);
    _fontMs = MsSince(start);

    // Splat quad (corners) + per-particle instance stream.
    const float quad[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0};
    MakePositionVao(quad, sizeof(quad), _quadVao, _quadVbo);
    // The quad's vertex array is still bound from MakePositionVao, so the particle stream becomes
    // part of it.
    glGenBuffers(1, &_instanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    // A divisor of 1 moves attribute 3 on once per instance: the six corners of a quad share one
    // particle's x, y, z and radius.
    glVertexAttribDivisor(3, 1);

    // One oversized triangle instead of two: with corners at 3 it covers the whole -1 to 1 square,
    // and GL clips the rest.
    const float full[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
    MakePositionVao(full, sizeof(full), _fullVao, _fullVbo);

    glGenVertexArrays(1, &_spriteVao);
    glBindVertexArray(_spriteVao);
    glGenBuffers(1, &_spriteVbo);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    // A sprite vertex is nine floats: position at 0, texture coordinates at 3, colour at 5.
    // DrawEffects fills its vertices in that order, so struct, offsets and those lists have to
    // change together.
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    _batch.reserve(4096);
}

// The context the objects were made in must still be current here. GL ignores the name 0 in these
// calls.
Renderer::~Renderer() {
    for (auto& [m, g] : _gpuMeshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    GLuint buffers[] = {_quadVbo, _instanceVbo, _fullVbo, _spriteVbo};
    glDeleteBuffers(4, buffers);
    GLuint arrays[] = {_quadVao, _fullVao, _spriteVao};
    glDeleteVertexArrays(3, arrays);
    GLuint fbos[] = {_sceneFbo, _fieldFbo};
    glDeleteFramebuffers(2, fbos);
    GLuint tex[] = {_sceneColor, _sceneDepth, _fieldColor};
    glDeleteTextures(3, tex);
}

void Renderer::EnsureTargets(int width, int height) {
    // The test of _sceneFbo makes the first call go through; later ones do work only after a
    // change of size.
    if (width == _width && height == _height && _sceneFbo) return;
    _width = width;
    _height = height;
    // The names are made once. A new size gives the same textures new storage and attaches them
    // again.
    if (!_sceneFbo) {
        glGenFramebuffers(1, &_sceneFbo);
        glGenFramebuffers(1, &_fieldFbo);
        glGenTextures(1, &_sceneColor);
        glGenTextures(1, &_sceneDepth);
        glGenTextures(1, &_fieldColor);
    }
    auto setup = [](GLuint tex, GLint internal, GLenum format, GLenum type, int w, int h) {
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, type, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    };
    setup(_sceneColor, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, width, height);
    setup(_sceneDepth, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, width, height);
    // Replaces the linear filters from setup: OpenGL ES 3 treats a depth texture sampled with
    // them, without a compare mode, as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The fluid field at half resolution: a quarter of the fill, and the filtering softens it.
    _fieldWidth = (width + 1) / 2;
    // Rounded up so that an odd size is still covered: 721 rows give 361, where plain halving
    // would give 360.
    _fieldHeight = (height + 1) / 2;
    setup(_fieldColor, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, _fieldWidth, _fieldHeight);

    glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _sceneColor, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, _sceneDepth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("render: the scene target is not complete");
    glBindFramebuffer(GL_FRAMEBUFFER, _fieldFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _fieldColor, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // No float colour targets (a phone's WebGL2 without EXT_color_buffer_float): eight bits
        // a channel still draw the body, with a coarser edge where many splats overlap.
        setup(_fieldColor, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, _fieldWidth, _fieldHeight);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _fieldColor, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("render: the fluid target is not complete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the GPU copy of a mesh, filed under the mesh's address, and refills it only when the
// mesh's version has changed. lastFrame is stamped before the early return, so a mesh that is
// drawn but unchanged also survives the sweep at the end of Draw.
Renderer::GpuMesh& Renderer::Upload(Mesh& mesh) {
    GpuMesh& g = _gpuMeshes[&mesh];
    g.lastFrame = _frame;
    if (g.vao && g.version == mesh.version()) return g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    const auto& pos = mesh.vertices();
    const auto& nrm = mesh.normals();
    const auto& uv = mesh.uv();
    // Eight floats a vertex: position, normal, texture coordinates. The zero fill is the fallback
    // for missing texture coordinates.
    std::vector<float> data(pos.size() * 8, 0.0f);
    for (size_t i = 0; i < pos.size(); ++i) {
        float* d = &data[i * 8];
        d[0] = pos[i].x, d[1] = pos[i].y, d[2] = pos[i].z;
        // Normals count only when there is one for each position; otherwise the vertex gets (0, 1,
        // 0), straight up, as a zero normal has no direction to light.
        if (nrm.size() == pos.size()) d[3] = nrm[i].x, d[4] = nrm[i].y, d[5] = nrm[i].z;
        else d[4] = 1;
        if (uv.size() == pos.size()) d[6] = uv[i].x, d[7] = uv[i].y;
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    // A vertex array remembers its index buffer, so this binding must come while g.vao is bound.
    // Unbinding the array at the end keeps later index bindings out of it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles().size() * sizeof(std::uint32_t)),
                 mesh.triangles().data(), GL_DYNAMIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.triangles().size());
    g.version = mesh.version();
    return g;
}

// Refills the lists that the passes read. They hold plain pointers into the engine's objects, so
// they are good only while those objects live, and each Draw collects anew.
void Renderer::CollectScene(Engine& engine) {
    _opaque.clear();
    _transparent.clear();
    _fluids.clear();
    _canvases.clear();
    _lightCount = 0;
    _directionalCount = 0;
    for (const auto& goPtr : engine.objects()) {
        GameObject* go = goPtr.get();
        if (go->destroyed() || !go->activeInHierarchy()) continue;
        for (const auto& comp : go->components()) {
            Component* c = comp.get();
            if (!c->enabled()) continue;
            if (auto* billboard = dynamic_cast<Billboard*>(c)) {
                billboard->Apply();  // its parent may have moved since its own update
            } else if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
                // The renderer brings the look and the filter on the same object brings the shape;
                // without a filter there is nothing to draw.
                auto* mf = go->GetComponent<MeshFilter>();
                if (!mf) continue;
                Mesh* mesh = nullptr;
                // Getting the mesh can throw; catching it here costs one object its picture
                // instead of the whole frame.
                try {
                    mesh = mf->mesh();
                } catch (const std::exception& e) {
                    // Reported once: the filter keeps no shape afterwards.
                    Debug::LogError(std::string("render: ") + e.what());
                    mf->shape.clear();
                }
                if (!mesh || mesh->triangles().empty()) continue;
                (mr->material.transparent ? _transparent : _opaque).push_back({mr, mesh, 0});
            } else if (auto* light = dynamic_cast<Light*>(c)) {
                // Four lights at most; further ones are passed over in the order of the objects,
                // directional or not.
                if (_lightCount >= 4) continue;
                // Directional lights go first (the shader takes them in a loop of their own),
                // as the direction towards the light.
                const bool directional = light->type == LightType::Directional;
                // For a directional light p is the way its light travels, so it is turned round
                // below; for the others it is a position and is stored as it stands.
                const Vector3 p = directional ? go->transform()->forward() : go->transform()->position();
                const Vector3 towards = directional ? -p.normalized() : p;
                const Vector4 color{light->color.r * light->intensity, light->color.g * light->intensity,
                                    light->color.b * light->intensity, light->range};
                // Inserts a directional light behind the earlier directional ones and moves the
                // rest up. Point A, directional D, point B, directional E arrive as A; D A; D A B;
                // D E A B. The shader's count of directional lights relies on this.
                int at = _lightCount;
                if (directional) {
                    if (_directionalCount == 0) _keyLightDir = p;  // the first one also lights the liquid
                    for (; at > _directionalCount; --at) {
                        _lightPos[at] = _lightPos[at - 1];
                        _lightColor[at] = _lightColor[at - 1];
                    }
                    ++_directionalCount;
                }
                _lightPos[at] = {towards.x, towards.y, towards.z, 0};
                _lightColor[at] = color;
                ++_lightCount;
            } else if (auto* actor = dynamic_cast<FluidActor*>(c)) {
                if (actor->isLoaded() && actor->particleCount() > 0) _fluids.push_back(actor);
            } else if (dynamic_cast<Canvas*>(c)) {
                // Only outermost canvases; nested ones are drawn as part of their parent.
                bool nested = false;
                // Walks up the parents and stops at the first one with a canvas; the object's own
                // canvas does not count, as the walk starts above it.
                for (Transform* t = go->transform()->parent(); t && !nested; t = t->parent())
                    nested = t->gameObject()->GetComponent<Canvas>() != nullptr;
                if (!nested) _canvases.push_back(go);
            }
        }
    }
}

// Draws one frame. A width or height of zero or less returns before anything changes, so the last
// frame and its targets stay as they were and ReadFrame still gives it.
void Renderer::Draw(Engine& engine, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // Counted before the meshes are uploaded, because Upload stamps them with this number and the
    // sweep below compares against it.
    ++_frame;
    _stats = {};
    EnsureTargets(width, height);
    CollectScene(engine);

    _passTimer.BeginFrame();
    _passTimer.Begin(GpuPassTimer::Opaque);
    glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
    glViewport(0, 0, width, height);
    Camera* cam = Camera::main();
    Color bg = cam ? cam->backgroundColor : Color{0.98f, 0.93f, 0.84f, 1};
    glClearColor(bg.r, bg.g, bg.b, 1);
    // glClear leaves the depth buffer alone while depth writes are off, so they are switched on
    // before the clears below.
    glDepthMask(GL_TRUE);

    if (!cam) {
        _viewLayerCache.Release();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        float aspect = static_cast<float>(width) / static_cast<float>(height);
        Matrix4x4 view = cam->worldToCameraMatrix();
        Matrix4x4 proj = cam->projectionMatrix(aspect);
        Matrix4x4 viewProj = proj * view;
        Vector3 camPos = cam->transform()->position();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);  // meshes wind clockwise seen from the front (left-handed space)
        glDisable(GL_BLEND);
        // Near to far: hidden surfaces fail the depth test before they are shaded.
        for (Drawable& d : _opaque) d.sortKey = (d.renderer->transform()->position() - camPos).sqrMagnitude();
        // Squared distances sort like distances and save the roots. The sort comes before
        // SplitViewLayer, whose stable partition hands both lists on in this order.
        std::sort(_opaque.begin(), _opaque.end(),
                  [](const Drawable& a, const Drawable& b) { return a.sortKey < b.sortKey; });
        // The pictures riding with the camera: drawn when they change, copied in otherwise.
        SplitViewLayer(*cam, proj, bg);
        if (_viewLayer.empty()) {
            _viewLayerCache.Release();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // With a view layer the scene target is not cleared here, so the copy has to replace
            // last frame's colour and depth. It must also leave _sceneFbo bound, as the DrawMeshes
            // after it binds no target.
            if (!_viewLayerCache.IsCurrent(_viewLayerKey, width, height)) {
                _viewLayerCache.BeginRedraw(_viewLayerKey, width, height);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                DrawMeshes(_viewLayer, viewProj, camPos, cam->ambientColor);
            }
            _viewLayerCache.CopyTo(_sceneFbo);
        }
        DrawMeshes(_opaque, viewProj, camPos, cam->ambientColor);
        _passTimer.Begin(GpuPassTimer::Liquid);
        DrawFluids(view, proj);
        _passTimer.Begin(GpuPassTimer::Transparent);
        if (!_transparent.empty()) {
            for (Drawable& d : _transparent)
                d.sortKey = (d.renderer->transform()->position() - camPos).sqrMagnitude();
            // The sorting order decides first and distance only among equals: squared distances 9
            // and 4 with order 0 and 25 with order 1 are drawn as 9, 4, 25.
            std::sort(_transparent.begin(), _transparent.end(), [](const Drawable& a, const Drawable& b) {
                if (a.renderer->sortingOrder != b.renderer->sortingOrder)
                    return a.renderer->sortingOrder < b.renderer->sortingOrder;
                return a.sortKey > b.sortKey;  // far first
            });
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Depth is tested but not written: solids and liquid still hide what lies behind them,
            // while one transparent mesh cannot cut out another that is drawn after it.
            glDepthMask(GL_FALSE);
            DrawMeshes(_transparent, viewProj, camPos, cam->ambientColor);
            glDepthMask(GL_TRUE);
        }
        _passTimer.Begin(GpuPassTimer::Effects);
        DrawEffects(*cam, viewProj);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    _passTimer.Begin(GpuPassTimer::Interface);
    DrawInterface(engine);

    // Show it.
    _passTimer.Begin(GpuPassTimer::Present);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Source and destination are the same size, so pixels are copied one to one. Depth stays
    // behind, since nothing is drawn into the window after this.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _passTimer.EndFrame();

    // Forget the uploads of meshes not drawn for a while (their objects may be gone).
    if (_frame % 120 == 0) {
        for (auto it = _gpuMeshes.begin(); it != _gpuMeshes.end();) {
            // The sweep runs every 120 frames, so an upload goes 121 to 240 frames after its last
            // use: last drawn in frame 100, it stays at 120 and goes at 240. The key is not
            // followed, as the mesh may no longer exist. A mesh that is drawn again later is
            // simply uploaded afresh.
            if (_frame - it->second.lastFrame > 120) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                // erase hands back the next entry; stepping the erased iterator would be
                // undefined.
                it = _gpuMeshes.erase(it);
            } else {
                ++it;
            }
        }
    }
}

namespace {
// An object's matrix relative to an ancestor: its own and its parents' up to the ancestor.
Matrix4x4 RelativeTo(const Transform* t, const Transform* ancestor) {
    // Builds the product from the inside out: for a child C of P under the ancestor, m becomes C,
    // then P * C. The ancestor's own matrix is left out.
    Matrix4x4 m;
    for (; t && t != ancestor; t = t->parent())
        m = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()) * m;
    return m;
}

bool IsUnder(const Transform* t, const Transform* ancestor) {
    // Starts at the parent, so an object is not under itself: a mesh on the camera's own object
    // stays with the ordinary solids.
    for (t = t->parent(); t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}
}  // namespace

// Moves the unlit solids under the camera from _opaque to _viewLayer and builds the key that tells
// whether their stored picture still holds. Lit meshes stay out because lights and the camera's
// place change their look, and the key records neither.
void Renderer::SplitViewLayer(const Camera& cam, const Matrix4x4& proj, Color background) {
    _viewLayer.clear();
    const Transform* camera = cam.transform();
    auto rest = std::stable_partition(_opaque.begin(), _opaque.end(), [&](const Drawable& d) {
        return !(d.renderer->material.unlit && IsUnder(d.renderer->transform(), camera));
    });
    _viewLayer.assign(rest, _opaque.end());
    _opaque.erase(rest, _opaque.end());
    if (_viewLayer.empty()) return;
    // Relative matrices, not world ones: the camera's moves must not change the key by a bit.
    ViewLayerCache::Key& key = _viewLayerKey;
    key.Clear();
    key.numbers.insert(key.numbers.end(), std::begin(proj.m), std::end(proj.m));
    // The relative matrices stop below the camera, so its own scale has to enter the key
    // separately.
    const Vector3 scale = camera->lossyScale();
    key.numbers.insert(key.numbers.end(), {background.r, background.g, background.b, scale.x, scale.y, scale.z});
    for (const Drawable& d : _viewLayer) {
        const Matrix4x4 m = RelativeTo(d.renderer->transform(), camera);
        // Whatever DrawMeshes hands to the unlit program must be in the key. A new material
        // setting used there but left out here would keep showing the old picture.
        const Material& look = d.renderer->material;
        key.numbers.insert(key.numbers.end(), std::begin(m.m), std::end(m.m));
        key.numbers.insert(key.numbers.end(), {look.color.r, look.color.g, look.color.b, look.color.a,
                                               look.textureScale.x, look.textureScale.y, look.textureOffset.x,
                                               look.textureOffset.y});
        // The address tells one mesh from another, the version catches a change of shape at the
        // same address, and the texture's id catches a different picture under the same name.
        key.ids.insert(key.ids.end(), {reinterpret_cast<std::uintptr_t>(d.mesh), d.mesh->version(),
                                       _textures.Get(look.texture).id});
    }
}

// Draws a list in the order given. Target, blending and depth settings are the caller's; programs,
// textures and the winding are handled here.
void Renderer::DrawMeshes(const std::vector<Drawable>& list, const Matrix4x4& viewProj, Vector3 cameraPos,
                          Color ambient) {
    if (list.empty()) return;
    // Uniforms go to the program in use, so both programs get their shared values before the loop.
    // The lit one comes last, which is why lit starts as true.
    _unlit.Use();
    SetMatrix(_unlit.Uniform("uViewProj"), viewProj);
    glUniform1i(_unlit.Uniform("uTexture"), 0);
    _mesh.Use();
    SetMatrix(_mesh.Uniform("uViewProj"), viewProj);
    glUniform3f(_mesh.Uniform("uCameraPos"), cameraPos.x, cameraPos.y, cameraPos.z);
    glUniform3f(_mesh.Uniform("uAmbient"), ambient.r, ambient.g, ambient.b);
    glUniform1i(_mesh.Uniform("uDirectionalCount"), _directionalCount);
    glUniform1i(_mesh.Uniform("uLightCount"), _lightCount);
    if (_lightCount > 0) {
        // The arrays are passed as plain floats, four to a light, beginning at the first x.
        glUniform4fv(_mesh.Uniform("uLightPos"), _lightCount, &_lightPos[0].x);
        glUniform4fv(_mesh.Uniform("uLightColor"), _lightCount, &_lightColor[0].x);
    }
    glUniform1i(_mesh.Uniform("uTexture"), 0);
    const GLint uModel = _mesh.Uniform("uModel"), uNormal = _mesh.Uniform("uNormalMatrix"),
                uColor = _mesh.Uniform("uColor"), uUv = _mesh.Uniform("uUvTransform"),
                uSmooth = _mesh.Uniform("uSmoothness"), uEmission = _mesh.Uniform("uEmission");
    const GLint uUnlitModel = _unlit.Uniform("uModel"), uUnlitColor = _unlit.Uniform("uColor"),
                uUnlitUv = _unlit.Uniform("uUvTransform");
    glActiveTexture(GL_TEXTURE0);
    bool lit = true;  // the program in use
    for (const Drawable& d : list) {
        const Material& m = d.renderer->material;
        GpuMesh& g = Upload(*d.mesh);
        Matrix4x4 model = d.renderer->transform()->localToWorldMatrix();
        // True when the wrong program is in use: an unlit material while lit is true, or a lit one
        // while it is false. Runs of the same kind cause no switch.
        if (m.unlit == lit) {
            lit = !m.unlit;
            (lit ? _mesh : _unlit).Use();
        }
        if (lit) {
            float nm[9];
            NormalMatrix(model, nm);
            SetMatrix(uModel, model);
            glUniformMatrix3fv(uNormal, 1, GL_FALSE, nm);
            SetColor(uColor, m.color);
            glUniform4f(uUv, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
            glUniform1f(uSmooth, m.smoothness);
            glUniform3f(uEmission, m.emission.r, m.emission.g, m.emission.b);
        } else {
            SetMatrix(uUnlitModel, model);
            SetColor(uUnlitColor, m.color);
            glUniform4f(uUnlitUv, m.textureScale.x, m.textureScale.y, m.textureOffset.x, m.textureOffset.y);
        }
        glBindTexture(GL_TEXTURE_2D, _textures.Get(m.texture).id);
        // A mirrored object (one negative scale) turns its triangles round.
        Vector3 s = d.renderer->transform()->lossyScale();
        // The sign of the product counts the mirrorings: (-1, 1, 1) gives -1 and turns the
        // winding, while (-1, -1, 1) gives 1, which is a half turn and leaves it.
        glFrontFace(s.x * s.y * s.z < 0 ? GL_CCW : GL_CW);
        // Bound after Upload, which leaves no vertex array bound when it has refilled a mesh.
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++_stats.meshes;
    }
    glFrontFace(GL_CW);
    glBindVertexArray(0);
}

// Draws the bodies one at a time, each in two steps: its particles are added up in the half-size
// field, then the field is shaded over the scene. The field is cleared for the next body, so two
// bodies do not flow into one.
void Renderer::DrawFluids(const Matrix4x4& view, const Matrix4x4& proj) {
    const Matrix4x4 viewProj = proj * view;
    for (FluidActor* actor : _fluids) {
        FluidSolver* solver = actor->GetSolver();
        if (!solver) continue;
        const FluidRenderer* look = actor->GetComponent<FluidRenderer>();
        if (!look) look = &kDefaultFluidLook;
        if (look->gameObject() && !look->enabled()) continue;
        float radius = solver->WorldParticleRadius() * look->radiusScale;
        auto positions = solver->positions();
        _instances.clear();
        // The body's box on screen (pixels), to keep both passes to the pixels it can cover.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        bool bounded = true;
        float nearest = 1e9f;
        const Vector3 pivot = look->shapePivot, stretch = look->shapeScale;
        const bool stretched = stretch != Vector3(1, 1, 1);
        for (int index : actor->solverIndices()) {
            if (index < 0 || index >= solver->particleCount() || !solver->IsParticleActive(index)) continue;
            Vector3 w = solver->ToWorld(positions[static_cast<size_t>(index)]);
            // Stretches the places about the pivot but not the splats' radius: with the pivot at y
            // = 1 and a scale of 0.5, a particle at y = 3 moves to 2.
            if (stretched) w = pivot + Vector3::Scale(w - pivot, stretch);
            _instances.insert(_instances.end(), {w.x, w.y, w.z, radius});
            Vector4 c = viewProj * Vector4(w.x, w.y, w.z, 1);
            // For a perspective camera c.w is the distance in front of it. A particle nearer than
            // its radius, or behind, has no usable place on screen, so the box is given up and the
            // whole screen is used. The particle itself is already in the instances.
            if (c.w <= radius) {
                bounded = false;
                continue;
            }
            // From -1 to 1 into pixels: 0.5 on a width of 800 gives (0.25 + 0.5) * 800 = 600.
            float sx = (c.x / c.w * 0.5f + 0.5f) * static_cast<float>(_width);
            float sy = (c.y / c.w * 0.5f + 0.5f) * static_cast<float>(_height);
            x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
            nearest = std::min(nearest, c.w);
        }
        if (_instances.empty()) continue;
        const auto count = static_cast<GLsizei>(_instances.size() / 4);
        _stats.fluidParticles += count;
        // One splat radius on screen at the nearest particle, the margin of the box.
        const float splatPixels = bounded ? radius * proj(1, 1) / nearest * 0.5f * static_cast<float>(_height) : 0;
        // With a radius of 0.1, proj(1, 1) of 2, the nearest particle at 4 and a height of 1000, a
        // splat is 25 pixels and the margin 25 * 1.8 + 4 = 49. That holds the splat and its shadow
        // of 17.5.
        int bx = 0, by = 0, bw = _width, bh = _height;
        if (bounded) {
            float m = splatPixels * 1.8f + 4;  // room for the shadow below
            bx = std::max(0, static_cast<int>(x0 - m));
            by = std::max(0, static_cast<int>(y0 - m));
            bw = std::min(_width, static_cast<int>(x1 + m) + 1) - bx;
            bh = std::min(_height, static_cast<int>(y1 + m) + 1) - by;
            if (bw <= 0 || bh <= 0) continue;  // off screen
        }
        // The steps that skip a body all come before this line, so a skipped one leaves the GL
        // state untouched.
        glEnable(GL_SCISSOR_TEST);

        // 1. Splat the particles into the half-size field.
        glBindFramebuffer(GL_FRAMEBUFFER, _fieldFbo);
        glViewport(0, 0, _fieldWidth, _fieldHeight);
        // The two extra texels make up for the halving: pixels 5 to 8 lie over texels 2 to 4, and
        // the scissor takes 2 to 5, leaving one for the linear filter. glClear keeps to this box
        // as well.
        glScissor(bx / 2, by / 2, bw / 2 + 2, bh / 2 + 2);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Plain adding makes overlapping splats sum up the same in whatever order they come, so
        // the particles need no sorting.
        glBlendFunc(GL_ONE, GL_ONE);
        _splat.Use();
        SetMatrix(_splat.Uniform("uView"), view);
        SetMatrix(_splat.Uniform("uProj"), proj);
        glBindVertexArray(_quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, _instanceVbo);
        // The quad's vertex array already points at this buffer, so new contents are enough and no
        // attribute is set again.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_instances.size() * sizeof(float)), _instances.data(),
                     GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, count);

        // 2. Shade the surface over the scene; its depth (the splats' weighted depth) is
        // tested against the scene's, so parts in front of the body stay in front.
        glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
        glViewport(0, 0, _width, _height);
        glScissor(bx, by, bw, bh);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // The surface writes its depth, so later bodies, transparent meshes and effects behind it
        // are hidden.
        glDepthMask(GL_TRUE);
        _fluid.Use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, _fieldColor);
        glUniform1i(_fluid.Uniform("uField"), 0);
        SetColor(_fluid.Uniform("uColor"), look->color);
        SetColor(_fluid.Uniform("uRim"), look->rimColor);
        glUniform1f(_fluid.Uniform("uHighlight"), look->highlight);
        glUniform1f(_fluid.Uniform("uOpacity"), look->opacity);
        glUniform1f(_fluid.Uniform("uThreshold"), 0.6f);
        // The two terms of clip z = A * z + B, which take a depth in view space to the scene's
        // depth.
        glUniform2f(_fluid.Uniform("uDepthAB"), proj(2, 2), proj(2, 3));
        glUniform1f(_fluid.Uniform("uDepthBias"), radius * 1.5f);
        // Normals are smoothed over about a splat's width.
        float blur = std::clamp(splatPixels > 0 ? splatPixels * 0.8f : 4.0f, 1.5f, 40.0f);
        glUniform2f(_fluid.Uniform("uBlur"), blur / static_cast<float>(_width), blur / static_cast<float>(_height));
        // The shadow falls a little below and right of the body (light from above, in front).
        const float shadow = std::clamp(splatPixels > 0 ? splatPixels * 0.7f : 6.0f, 2.0f, 60.0f);
        glUniform2f(_fluid.Uniform("uShadowOffset"), 0.35f * shadow / static_cast<float>(_width),
                    -shadow / static_cast<float>(_height));
        // _keyLightDir is the way the light travels; negated it points to the light, and the view
        // matrix turns it into the camera's space.
        Vector3 l = view.MultiplyVector(-_keyLightDir).normalized();
        glUniform3f(_fluid.Uniform("uLightView"), l.x, l.y, l.z);
        glBindVertexArray(_fullVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDisable(GL_SCISSOR_TEST);
        // Puts back what Draw set for solids, so the passes after this one start from the same
        // state whether or not a body was drawn.
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
    }
}

// Turns the living particles into quads facing the camera, in world space, and gathers them in
// _batch. GL's state is touched only once the first living effect turns up.
void Renderer::DrawEffects(const Camera& cam, const Matrix4x4& viewProj) {
    Vector3 right = cam.transform()->right(), up = cam.transform()->up();
    bool any = false;
    _batchMatrix = viewProj;
    for (const auto& goPtr : Engine::Get().objects()) {
        GameObject* go = goPtr.get();
        if (go->destroyed() || !go->activeInHierarchy()) continue;
        auto* fx = go->GetComponent<ParticleEffect>();
        if (!fx || !fx->enabled() || fx->aliveCount() == 0) continue;
        if (!any) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Sprites are hidden by the scene but do not write depth, so overlapping ones blend
            // instead of cutting each other off.
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            any = true;
        }
        // Without a sprite the particles are soft dots, with the white texture in the picture's
        // place.
        if (fx->sprite.empty()) SetBatch(_textures.White().id, SpriteKind::SoftDot);
        else SetBatch(_textures.Get(fx->sprite).id, SpriteKind::Picture);
        const auto& ps = fx->particles();
        for (int i = 0; i < fx->aliveCount(); ++i) {
            const auto& p = ps[static_cast<size_t>(i)];
            float h = fx->SizeAt(p) * 0.5f;
            Color c = fx->ColorAt(p);
            // The sprite turned by its angle on screen, `aspect` times as tall as wide.
            float ca = Mathf::Cos(p.angle * Mathf::Deg2Rad), sa = Mathf::Sin(p.angle * Mathf::Deg2Rad);
            // At angle 0 rx is right and uy is up; at 90 degrees rx is up and uy is minus right, a
            // quarter turn anticlockwise. h is half the size, as the corners lie on both sides of
            // the centre.
            Vector3 rx = (right * ca + up * sa) * h, uy = (up * ca - right * sa) * (h * fx->aspect);
            Vector3 a = p.position - rx - uy, b = p.position + rx - uy, cc = p.position + rx + uy,
                    d = p.position - rx + uy;
            // Two triangles, a b cc and a cc d, sharing the diagonal from a to cc.
            _batch.push_back({a.x, a.y, a.z, 0, 0, c.r, c.g, c.b, c.a});
            _batch.push_back({b.x, b.y, b.z, 1, 0, c.r, c.g, c.b, c.a});
            _batch.push_back({cc.x, cc.y, cc.z, 1, 1, c.r, c.g, c.b, c.a});
            _batch.push_back({a.x, a.y, a.z, 0, 0, c.r, c.g, c.b, c.a});
            _batch.push_back({cc.x, cc.y, cc.z, 1, 1, c.r, c.g, c.b, c.a});
            _batch.push_back({d.x, d.y, d.z, 0, 1, c.r, c.g, c.b, c.a});
            ++_stats.effectParticles;
        }
    }
    if (any) {
        // The last batch is still waiting and needs blending on and depth writes off, so it is
        // drawn before they are put back. Culling stays off; Draw switches it off next anyway.
        FlushBatch();
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
}

// Reads the off-screen target, not the window, so it works after the frame has been shown. Before
// the first Draw there is no target and the image comes back empty. GL gives the rows bottom up,
// as ImageRgba holds them.
ImageRgba Renderer::ReadFrame() const {
    ImageRgba img;
    if (!_sceneFbo) return img;
    img.width = _width;
    img.height = _height;
    img.pixels.resize(static_cast<size_t>(_width) * _height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _sceneFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;  // a screenshot is opaque
    return img;
}

}  // namespace pourpaw::gl
