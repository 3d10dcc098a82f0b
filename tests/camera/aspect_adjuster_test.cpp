/*
 * Checks how AspectAdjuster fits cameras and canvases to the screen's shape, height ÷ width. Each
 * test builds an AdjustedScene, whose constructor sets the screen size, fills the adjuster's lists
 * and hands the objects to the engine, at which point the adjustment happens; the test then reads
 * the field of view and the canvas match value. Screens wider than the 750 x 1334 reference match
 * by height, the others by width, and the field of view grows from 60 to 70 between the reference
 * and 1125 x 2436. The last test changes the size of a live scene and runs frames instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "camera/aspect_adjuster.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/camera.h"
#include "platform/ui.h"

namespace pourpaw {
namespace {

using engine::Camera;
using engine::Canvas;
using engine::CanvasScaler;
using engine::GameObject;

// Two cameras and two canvases with an adjuster, adopted (and so adjusted) on a screen of the
// given size. `edit` may change the adjuster's lists before adoption.
struct AdjustedScene {
    // Owns the objects after adoption, so the raw pointers below are good for as long as this
    // scene lives.
    engine::Engine engine;
    std::vector<Camera*> cameras;
    std::vector<CanvasScaler*> scalers;
    AspectAdjuster* adjuster = nullptr;

    AdjustedScene(int width, int height, const std::function<void(AdjustedScene&, std::vector<std::unique_ptr<GameObject>>&)>& edit = {}) {
        // The size must be in place before Adopt, since the adjuster reads it there.
        engine.screen().width = width;
        engine.screen().height = height;
        std::vector<std::unique_ptr<GameObject>> objs;
        std::vector<Canvas*> canvases;
        for (int i = 0; i < 2; ++i) {
            objs.push_back(std::make_unique<GameObject>("Camera" + std::to_string(i)));
            cameras.push_back(objs.back()->AddComponent<Camera>());
            // 45 here and 0.5 for the canvases are values the adjuster never sets in these tests,
            // so an object it left alone can be told from one it adjusted.
            cameras.back()->fieldOfView = 45;
            objs.push_back(std::make_unique<GameObject>("Canvas" + std::to_string(i)));
            canvases.push_back(objs.back()->AddComponent<Canvas>());
            scalers.push_back(objs.back()->AddComponent<CanvasScaler>());
            scalers.back()->matchWidthOrHeight = 0.5f;
        }
        objs.push_back(std::make_unique<GameObject>("Adjuster"));
        adjuster = objs.back()->AddComponent<AspectAdjuster>();
        adjuster->cameraList = cameras;
        adjuster->canvasList = canvases;
        // The edit works on the adjuster's own copies of the lists; cameras and scalers still name
        // the original two of each for the checks.
        if (edit) edit(*this, objs);
        engine.Adopt(std::move(objs));
    }
};

struct ShapeCase {
    int width, height;
    float match;  // 0 width, 1 height
    float fov;
};

TEST(AspectAdjusterTest, ScreenTable) {
    // For 1080 x 2160 the shape is 2. The references are 1334 / 750 = 1.77867 and 2436 / 1125 =
    // 2.16533, so it lies 0.22133 / 0.38667 = 0.57241 of the way, and 60 + 10 × 0.57241 = 65.7241.
    // For 1080 x 1920 the shape is 1.77778, just below the first reference, which flips the match
    // to height.
    const ShapeCase cases[] = {
        {750, 1334, 0, 60},           // the reference shape itself
        {1080, 1920, 1, 60},          // just wider than the reference
        {1536, 2048, 1, 60},          // tablet
        {1080, 2160, 0, 65.724136f},  // between the two references
        {1125, 2436, 0, 70},          // the tall reference
        {1080, 2340, 0, 70},          // taller still
        {1080, 2400, 0, 70},
        {1920, 1080, 1, 60},  // landscape
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        AdjustedScene scene(c.width, c.height);
        for (Camera* cam : scene.cameras) EXPECT_FLOAT_EQ(cam->fieldOfView, c.fov);
        for (CanvasScaler* s : scene.scalers) EXPECT_EQ(s->matchWidthOrHeight, c.match);
    }
}

TEST(AspectAdjusterTest, FieldOfViewGrowsSteadilyBetweenTheReferences) {
    float previous = 60;
    // From just above the base shape (2001 on a width of 1125) to just below the tall one.
    for (int height = 2002; height < 2436; height += 20) {
        AdjustedScene scene(1125, height);
        const float fov = scene.cameras[0]->fieldOfView;
        EXPECT_GT(fov, previous) << height;
        EXPECT_LE(fov, 70) << height;
        previous = fov;
    }
    // The last height tried is 2422, whose shape of 2.15289 gives about 69.68. The growth must
    // therefore reach nearly to the tall end, not level off early.
    EXPECT_GT(previous, 69.5f);
}

TEST(AspectAdjusterTest, EmptyListsChangeNothing) {
    // Capture starts before the scene is built, because the constructor already runs the
    // adjustment and its reports.
    engine::LogCapture log;
    AdjustedScene scene(1080, 2160, [](AdjustedScene& s, auto&) {
        s.adjuster->cameraList.clear();
        s.adjuster->canvasList.clear();
    });
    for (Camera* cam : scene.cameras) EXPECT_EQ(cam->fieldOfView, 45);
    for (CanvasScaler* s : scene.scalers) EXPECT_EQ(s->matchWidthOrHeight, 0.5f);
    EXPECT_TRUE(log.Errors().empty());
}

TEST(AspectAdjusterTest, BadListEntriesAreReportedAndTheRestStillAdjusted) {
    engine::LogCapture log;
    // The edited canvas list is BareCanvas, Canvas0, Canvas1, null and the camera list Camera0,
    // null, Camera1, which gives the indices 0, 3 and 1 in the messages. Canvases are reported
    // before cameras.
    AdjustedScene scene(1536, 2048, [](AdjustedScene& s, std::vector<std::unique_ptr<GameObject>>& objs) {
        objs.push_back(std::make_unique<GameObject>("BareCanvas"));
        Canvas* bare = objs.back()->AddComponent<Canvas>();
        auto& canvases = s.adjuster->canvasList;
        canvases.insert(canvases.begin(), bare);
        canvases.push_back(nullptr);
        s.adjuster->cameraList.insert(s.adjuster->cameraList.begin() + 1, nullptr);
    });
    for (CanvasScaler* s : scene.scalers) EXPECT_EQ(s->matchWidthOrHeight, 1);
    for (Camera* cam : scene.cameras) EXPECT_EQ(cam->fieldOfView, 60);
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("canvasList[0] 'BareCanvas' has no CanvasScaler"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("canvasList[3] is not set"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("cameraList[1] is not set"), std::string::npos) << errors[2];
}

// With a width or height of 0 the quotient is meaningless (0 / 0, infinite or 0), so all three
// sizes must give the reference's values, with one report that names the size.
TEST(AspectAdjusterTest, AScreenWithoutSizeKeepsTheReferenceLayout) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{0, 1334}, std::pair{750, 0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        engine::LogCapture log;
        AdjustedScene scene(w, h);
        for (Camera* cam : scene.cameras) EXPECT_EQ(cam->fieldOfView, 60);
        for (CanvasScaler* s : scene.scalers) EXPECT_EQ(s->matchWidthOrHeight, 0);
        auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::to_string(w) + " x " + std::to_string(h)), std::string::npos) << errors[0];
    }
}

// A window resized (or a page rotated) after the scene was laid out: the canvases and cameras
// follow the new shape, also while paused; a minimised window (no size) keeps the last one.
TEST(AspectAdjusterTest, FollowsTheScreenWhenItChangesSize) {
    AdjustedScene scene(1080, 2160);
    struct Step {
        int width, height;
        bool paused;
        float match, fov;
    };
    // The steps run on one scene and build on each other: the 0 x 0 step expects what 1125 x 2436
    // left behind, and the last returns to the starting shape.
    const Step steps[] = {
        {1536, 2048, false, 1, 60}, {1125, 2436, true, 0, 70}, {0, 0, false, 0, 70}, {1080, 2160, false, 0, 65.724136f},
    };
    // Unlike a scene adopted without a size, one that loses its size later must log nothing.
    engine::LogCapture log;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.width) + " x " + std::to_string(step.height));
        scene.engine.screen().width = step.width;
        scene.engine.screen().height = step.height;
        scene.engine.SetPaused(step.paused);
        // Setting the screen's size changes nothing by itself; the adjuster picks it up during
        // this frame.
        scene.engine.Frame(1.0f / 60);
        for (Camera* cam : scene.cameras) EXPECT_FLOAT_EQ(cam->fieldOfView, step.fov);
        for (CanvasScaler* s : scene.scalers) EXPECT_EQ(s->matchWidthOrHeight, step.match);
    }
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
}  // namespace pourpaw
