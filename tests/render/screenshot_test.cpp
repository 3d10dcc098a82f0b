// The whole program in a real window: `pourpaw --screenshot` under the current display
// (Xvfb in CI) must write a picture that is not blank and shows the cat's colour where the
// cat is. Where the cat is comes from the same scene run headless in this process for the
// same game time: the simulation does not depend on what is drawn. In the game scene the
// food items show their food's picture where they are, and the fall blocks (triggers) are
// not drawn at all.
// Built with the window back end only.
#ifdef POURPAW_HAS_WINDOW
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include "app/back_end.h"
#include "app/gl/image_file.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/render/camera.h"
#include "platform/render/fluid_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "stage/obstacle.h"
#include "support/process_tag.h"

namespace {

namespace fs = std::filesystem;

struct Prediction {
    bool found = false;
    engine::Vector3 screen;
    engine::Color color;
    std::vector<std::pair<engine::Vector3, std::string>> pictures;  // food pictures in view
    std::vector<engine::Vector3> fallBlocks;                         // triggers that must not show
};

// Runs the scene headless like the program does (seed 1, 60 frames a second) and returns
// where the first fluid body's centre is on a width × height screen.
Prediction PredictCat(const std::string& scene, double seconds, int width, int height, const fs::path& dataDir) {
    engine::Engine e;
    e.random().InitState(1);
    e.dataDir = dataDir;
    e.screen().width = width;
    e.screen().height = height;
    pourpaw::Options options;
    options.scene = scene;
    pourpaw::RunStartupHooks(e, options);
    e.LoadSceneNow(scene);
    const long long frames = std::llround(seconds * 60);
    for (long long i = 0; i < frames; ++i) e.Frame(1.0f / 60);
    Prediction p;
    engine::FluidRenderer fallback;
    engine::Camera* cam = engine::Camera::main();
    auto inView = [&](engine::Vector3 sp) { return sp.z > 0 && sp.x >= 10 && sp.x < width - 10 && sp.y >= 10 && sp.y < height - 10; };
    for (const auto& go : e.objects()) {
        if (!cam || !go->activeInHierarchy()) continue;
        // Floor 1's food (the floors below are hidden under it at the start).
        bool onFloorOne = false;
        for (const engine::Transform* t = go->transform(); t && !onFloorOne; t = t->parent())
            onFloorOne = t->gameObject()->name == "Floor1";
        if (go->name == "Picture" && onFloorOne)
            if (auto* mr = go->GetComponent<engine::MeshRenderer>()) {
                const engine::Vector3 sp = cam->WorldToScreenPoint(go->transform()->position(), width, height);
                if (inView(sp)) p.pictures.emplace_back(sp, mr->material.texture);
            }
        if (auto* o = go->GetComponent<pourpaw::Obstacle>(); o && o->type == pourpaw::Obstacle::ObstacleType::Fall) {
            const engine::Vector3 sp = cam->WorldToScreenPoint(go->transform()->position(), width, height);
            if (inView(sp)) p.fallBlocks.push_back(sp);
        }
    }
    for (const auto& go : e.objects()) {
        auto* actor = go->GetComponent<engine::FluidActor>();
        if (!actor || !go->activeInHierarchy() || !actor->isLoaded()) continue;
        engine::FluidSolver* solver = actor->GetSolver();
        engine::Vector3 sum;
        int n = 0;
        for (int i : actor->solverIndices()) {
            if (!solver->IsParticleActive(i)) continue;
            sum += solver->ToWorld(solver->positions()[static_cast<size_t>(i)]);
            ++n;
        }
        if (!n || !cam) continue;
        p.found = true;
        p.screen = cam->WorldToScreenPoint(sum / static_cast<float>(n), width, height);
        auto* look = actor->GetComponent<engine::FluidRenderer>();
        p.color = look ? look->color : fallback.color;
        break;
    }
    return p;
}

// Chromaticity: shading makes a colour darker or lighter, not another colour.
bool SameHue(const std::uint8_t* px, engine::Color c) {
    float r = px[0], g = px[1], b = px[2];
    float s = r + g + b, cs = c.r + c.g + c.b;
    if (s < 30 || cs <= 0) return false;
    return std::abs(r / s - c.r / cs) < 0.06f && std::abs(g / s - c.g / cs) < 0.06f &&
           std::abs(b / s - c.b / cs) < 0.06f;
}

TEST(Screenshot, GameShowsTheCatInItsColourWhereTheCatIs) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display (CI runs this under Xvfb)";
    // The game scene with the cat on floor 1; the renderer's own scene until that exists.
    const bool game = fs::exists(fs::path(POURPAW_ASSET_DIR) / "scenes" / "GameScene.json");
    const std::string scene = game ? "GameScene" : "RenderTest";
    const double seconds = game ? 5.0 : 1.5;
    SCOPED_TRACE("scene " + scene);
    const fs::path dir = fs::temp_directory_path() / ("pourpaw_screenshot_" + ::pourpaw::test::ProcessTag());
    fs::create_directories(dir);
    const fs::path png = dir / "frame.png";
    // Leak checking is off for the child only: the GL driver it unloads at exit leaves
    // allocations no symbol can be found for. The game's own code is leak-checked headless.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 \"") + POURPAW_BINARY + "\" --scene " + scene + " --seconds " +
                            std::to_string(seconds) + " --size 450x800 --data-dir \"" + (dir / "data").string() +
                            "\" --screenshot \"" + png.string() + "\" > \"" + (dir / "log.txt").string() + "\" 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    pourpaw::gl::ImageRgba img;
    std::string error;
    ASSERT_TRUE(pourpaw::gl::ReadPng(png, img, error)) << error;
    ASSERT_EQ(img.width, 450);
    ASSERT_EQ(img.height, 800);

    // Not blank: many colours, no single colour covering nearly everything.
    std::map<std::uint32_t, int> counts;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
        ++counts[(img.pixels[i] << 16) | (img.pixels[i + 1] << 8) | img.pixels[i + 2]];
    int most = 0;
    for (const auto& [c, n] : counts) most = std::max(most, n);
    EXPECT_GT(counts.size(), 200u);
    EXPECT_LT(most, img.width * img.height * 9 / 10);

    Prediction cat = PredictCat(scene, seconds, 450, 800, dir / "data2");
    ASSERT_TRUE(cat.found) << "no fluid body in view in " << scene;
    const int cx = static_cast<int>(std::lround(cat.screen.x)), cy = static_cast<int>(std::lround(cat.screen.y));
    ASSERT_GT(cat.screen.z, 0);
    ASSERT_TRUE(cx >= 5 && cx < 445 && cy >= 5 && cy < 795) << "cat off screen at " << cx << ", " << cy;
    int hits = 0, total = 0;
    for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 4; x <= cx + 4; ++x, ++total)
            if (SameHue(&img.pixels[(static_cast<size_t>(y) * img.width + x) * 4], cat.color)) ++hits;
    EXPECT_GE(hits, total / 2) << "the cat's colour is not around " << cx << ", " << cy;

    if (game) {
        // Each food item in view shows its picture: most pixels around it have colours of
        // that picture (the pictures are drawn unlit, so their colours come through).
        ASSERT_FALSE(cat.pictures.empty()) << "no food in view";
        for (const auto& [sp, name] : cat.pictures) {
            SCOPED_TRACE(name);
            pourpaw::gl::ImageRgba art;
            ASSERT_TRUE(pourpaw::gl::ReadPng(fs::path(POURPAW_GENERATED_ART_DIR) / (name + ".png"), art, error)) << error;
            std::set<std::uint32_t> palette;  // the picture's opaque colours, 5 bits a channel
            for (size_t i = 0; i < art.pixels.size(); i += 4)
                if (art.pixels[i + 3] > 200)
                    palette.insert((art.pixels[i] >> 3) << 10 | (art.pixels[i + 1] >> 3) << 5 | art.pixels[i + 2] >> 3);
            int match = 0, n = 0;
            const int px = static_cast<int>(sp.x), py = static_cast<int>(sp.y);
            for (int y = py - 4; y <= py + 4; ++y)
                for (int x = px - 4; x <= px + 4; ++x, ++n) {
                    const std::uint8_t* c = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
                    bool near = false;
                    for (int dr = -1; dr <= 1 && !near; ++dr)
                        for (int dg = -1; dg <= 1 && !near; ++dg)
                            for (int db = -1; db <= 1 && !near; ++db)
                                near = palette.count(static_cast<std::uint32_t>(((c[0] >> 3) + dr) << 10 | ((c[1] >> 3) + dg) << 5 | ((c[2] >> 3) + db)));
                    match += near;
                }
            EXPECT_GE(match, n / 3) << name << " is not drawn at " << px << ", " << py;
        }
        // Triggers are not drawn: where a fall block is, its old red never shows.
        const engine::Color triggerRed{1.0f, 0.42f, 0.42f, 1};
        for (const engine::Vector3& sp : cat.fallBlocks)
            EXPECT_FALSE(SameHue(&img.pixels[(static_cast<size_t>(sp.y) * img.width + static_cast<size_t>(sp.x)) * 4], triggerRed))
                << "a fall block is drawn at " << sp.x << ", " << sp.y;
    }
    fs::remove_all(dir);
}

}  // namespace
#endif  // POURPAW_HAS_WINDOW
