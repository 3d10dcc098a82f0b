// Rendering costs: the CPU side of the rendering data, and (with a display, e.g. under
// xvfb-run) whole frames of the renderer's test scene drawn by GL at phone sizes.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "platform/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/particle_effect.h"

#ifdef POURPAW_HAS_WINDOW
#include "app/gl/gl_api.h"
#include "app/gl/renderer.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#endif

namespace {

void BM_MeshSphere(benchmark::State& state) {
    const int segments = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(engine::Mesh::Sphere(0.5f, segments, segments * 2 / 3));
}
BENCHMARK(BM_MeshSphere)->Arg(24)->Arg(64);

void BM_ParticleAdvance(benchmark::State& state) {
    engine::Engine e;
    engine::GameObject* go = e.CreateObject("Fx");
    auto* fx = go->AddComponent<engine::ParticleEffect>();
    fx->count = static_cast<int>(state.range(0));
    fx->lifetime = 1e9f;  // nobody dies: every step moves them all
    fx->Play();
    for (auto _ : state) {
        fx->Advance(1.0f / 60);
        benchmark::DoNotOptimize(fx->particles().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleAdvance)->Arg(100)->Arg(1000);

#ifdef POURPAW_HAS_WINDOW
// One frame of assets/scenes/RenderTest.json (meshes, a liquid body, a burst, the interface),
// drawn and finished, after 1 s of play. Arguments: width, height.
void BM_RenderFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    if (!std::getenv("DISPLAY") || !glfwInit()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (!window) {
        state.SkipWithError("no GL 3.3 context");
        return;
    }
    glfwMakeContextCurrent(window);
    {
        engine::Engine e;
        e.screen().width = w;
        e.screen().height = h;
        e.LoadSceneNow("RenderTest");
        for (int i = 0; i < 60; ++i) e.Frame(1.0f / 60);
        pourpaw::gl::Renderer renderer(POURPAW_GENERATED_ART_DIR);
        renderer.Draw(e, w, h);  // first frame: uploads and shader set-up
        glFinish();
        for (auto _ : state) {
            renderer.Draw(e, w, h);
            glFinish();
        }
    }
    glfwDestroyWindow(window);
}
BENCHMARK(BM_RenderFrame)->Args({450, 800})->Args({1125, 2436})->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
