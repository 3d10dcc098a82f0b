// The camera's long moves in the real game scene: from the pan to the dish, and from the dish
// back up to the next stage. Along the way no drawn mesh may come close in front of the camera
// (it would sweep across the screen as a slab), and nothing the player sees may vanish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "camera/camera_controller.h"
#include "cat/cat_fluid_controller.h"
#include "game/game_controller.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "stage/floor_controller.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

constexpr int kWidth = 1125, kHeight = 2436;  // the taller screen sees the most (70° field of view)
// Nearer than this in front of the camera is a fly-through (the next stage's egg appears 1.7 to 2
// away as the camera rises past it).
constexpr float kClearance = 1.5f;

std::string PathOf(const GameObject* go) {
    std::string p;
    for (const Transform* t = go->transform(); t; t = t->parent()) p = "/" + t->gameObject()->name + p;
    return p;
}

// A drawn mesh as its box in its own space.
struct DrawnBox {
    MeshRenderer* renderer;
    Vector3 lo, hi;
};

DrawnBox BoxOf(MeshRenderer* r) {
    const auto& v = r->GetComponent<MeshFilter>()->mesh()->vertices();
    DrawnBox b{r, v[0], v[0]};
    for (const Vector3& p : v)
        for (int i = 0; i < 3; ++i) b.lo[i] = std::min(b.lo[i], p[i]), b.hi[i] = std::max(b.hi[i], p[i]);
    return b;
}

std::vector<DrawnBox> DrawnBoxes(TestWorld& w, const Transform* camera) {
    std::vector<DrawnBox> out;
    for (const auto& root : w.engine().objects())
        for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
            auto* f = r->GetComponent<MeshFilter>();
            if (!r->enabled() || !f || !f->mesh() || f->mesh()->vertices().empty()) continue;
            if (r->transform()->IsChildOf(camera)) continue;  // the table setting rides with the camera, far behind all
            out.push_back(BoxOf(r));
        }
    return out;
}

// Distance along the ray (`dir` of unit length) to the box, infinity on a miss: a slab test on
// the box's three world axes. A picture quad is flat (no depth); a box squashed flat in two
// axes shows nothing and is missed.
float RayToBox(const DrawnBox& b, Vector3 origin, Vector3 dir) {
    const Matrix4x4 m = b.renderer->transform()->localToWorldMatrix();
    const Vector3 centre = m.MultiplyPoint3x4((b.lo + b.hi) * 0.5f);
    Vector3 axis[3], unit[3];
    float half[3];
    int flat = -1;
    for (int i = 0; i < 3; ++i) {
        Vector3 e;
        e[i] = (b.hi[i] - b.lo[i]) * 0.5f;
        axis[i] = m.MultiplyVector(i == 0 ? Vector3(1, 0, 0) : i == 1 ? Vector3(0, 1, 0) : Vector3(0, 0, 1));
        half[i] = m.MultiplyVector(e).magnitude();
        if (half[i] < 1e-6f) {
            if (flat >= 0) return std::numeric_limits<float>::infinity();
            flat = i;
        }
    }
    for (int i = 0; i < 3; ++i) unit[i] = axis[i].normalized();
    if (flat >= 0) unit[flat] = Vector3::Cross(unit[(flat + 1) % 3], unit[(flat + 2) % 3]).normalized();
    float t0 = 0, t1 = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float e = Vector3::Dot(unit[i], centre - origin), f = Vector3::Dot(unit[i], dir);
        if (std::fabs(f) < 1e-9f) {
            if (std::fabs(e) > half[i]) return std::numeric_limits<float>::infinity();
            continue;
        }
        const float a = (e - half[i]) / f, c = (e + half[i]) / f;
        t0 = std::max(t0, std::min(a, c));
        t1 = std::min(t1, std::max(a, c));
        if (t0 > t1) return std::numeric_limits<float>::infinity();
    }
    return t0;
}

// Whether any of the box's corners, edge middles or face centres is on screen.
bool OnScreen(const DrawnBox& b, const Camera& cam) {
    for (int i = 0; i < 27; ++i) {
        Vector3 local;
        for (int k = 0, n = i; k < 3; ++k, n /= 3) local[k] = b.lo[k] + (b.hi[k] - b.lo[k]) * 0.5f * static_cast<float>(n % 3);
        Vector3 s = cam.WorldToScreenPoint(b.renderer->transform()->TransformPoint(local), kWidth, kHeight);
        if (s.z > cam.nearClipPlane && s.x >= 0 && s.x <= kWidth && s.y >= 0 && s.y <= kHeight) return true;
    }
    return false;
}

struct Report {
    float nearest = std::numeric_limits<float>::infinity();
    std::string nearestWhat;
    double nearestTime = 0;
    int movedFrames = 0;
    std::vector<std::string> vanishedInView;
    int fullyTippedPanFramesInView = 0;  // at the dish view, the pan tipped edge-on and on screen
    int catParticlesOffThePlate = -1;    // when Next shows
};

// The cat's particles farther than the plate's radius from its centre, or not resting on it.
int CatParticlesOffThePlate(TestWorld& w) {
    auto* actor = w.Get<CatFluidController>("/Main")->actor();
    auto* solver = w.Get<FluidSolver>("/CatSolver");
    const Transform* solverT = w.Find("/CatSolver")->transform();
    const Vector3 dish = w.Find("/Dish")->transform()->position();
    int off = 0;
    for (int i : actor->solverIndices()) {
        Vector3 p = solverT->TransformPoint(Vector3(solver->positions()[static_cast<size_t>(i)]));
        off += std::hypot(p.x - dish.x, p.z - dish.z) > 3.4f || std::fabs(p.y - dish.y) > 2.5f;
    }
    return off;
}

// Plays `stage` from a goal on floor 1 (every floor still drawn: the worst case) through the
// serve and Next to the end of the move back up, checking every frame.
Report FlyFromTheGoal(int stage) {
    TestWorld w;
    GameController::RequestStartStage(stage);
    w.SetScreen(kWidth, kHeight);
    w.LoadScene("GameScene");
    w.Step();
    auto* gc = w.Get<GameController>("/Main");
    auto* fc = w.Get<FloorController>("/Main");
    auto* cc = w.Get<CameraController>("/Main");
    Report report;
    if (!w.StepUntil([&] { return fc->moveEnabled(); }, 6 * 60)) {
        report.vanishedInView.push_back("stage " + std::to_string(stage) + " never started");
        return report;
    }
    Camera* cam = Camera::main();
    const Vector3 restartView = CameraController::MAIN_POS_DIFF + Vector3(0, fc->GetFloorY(1), 0);
    std::set<MeshRenderer*> shownBefore;
    bool serving = true;  // after Next the stage is left: its things go with it
    auto check = [&] {
        std::vector<DrawnBox> boxes = DrawnBoxes(w, cam->transform());
        std::set<MeshRenderer*> shown;
        for (const DrawnBox& b : boxes) shown.insert(b.renderer);
        // Gone since the last frame: it must have been out of view then (its box is from now,
        // but nothing hidden here moves).
        for (MeshRenderer* r : shownBefore)
            if (serving && !shown.count(r) && OnScreen(BoxOf(r), *cam))
                report.vanishedInView.push_back(PathOf(r->gameObject()));
        shownBefore = std::move(shown);
        const Transform* pan = w.Find("/FryingPan")->transform();
        const bool tipped = Vector3::Dot(pan->rotation() * Vector3(0, 1, 0), Vector3(0, 1, 0)) < std::cos(89 * 3.14159265f / 180);
        if (!cc->isMoveEnabled() && cam->transform()->position() == CameraController::DISH_POS && tipped &&
            OnScreen(BoxOf(w.Get<MeshRenderer>("/FryingPan/Bottom")), *cam))
            ++report.fullyTippedPanFramesInView;
        const bool longMove = cc->isMoveEnabled() && (cc->moveTargetPos() == CameraController::DISH_POS ||
                                                      cc->moveTargetPos() == restartView);
        if (!longMove) return;
        ++report.movedFrames;
        const Vector3 o = cam->transform()->position();
        for (int gy = 0; gy <= 12; ++gy)
            for (int gx = 0; gx <= 6; ++gx) {
                Vector3 far = cam->ScreenToWorldPoint({gx * kWidth / 6.0f, gy * kHeight / 12.0f, 10}, kWidth, kHeight);
                Vector3 d = (far - o).normalized();
                for (const DrawnBox& b : boxes) {
                    float t = RayToBox(b, o, d);
                    if (t < report.nearest) {
                        report.nearest = t;
                        report.nearestWhat = PathOf(b.renderer->gameObject());
                        report.nearestTime = w.time();
                    }
                }
            }
    };
    gc->OnGoal();
    bool nextShown = w.StepUntil([&] { check(); return w.Find("/Canvas/Game/Next")->activeSelf(); }, 30 * 60);
    if (!nextShown) report.vanishedInView.push_back("no result on stage " + std::to_string(stage));
    report.catParticlesOffThePlate = CatParticlesOffThePlate(w);
    serving = false;
    gc->OnButtonNext();
    w.StepUntil([&] { check(); return !cc->isMoveEnabled(); }, 12 * 60);
    return report;
}

void ExpectAClearFlight(int stage) {
    Report r = FlyFromTheGoal(stage);
    EXPECT_GT(r.movedFrames, (4 + 3) * 60 - 5) << "stage " << stage;
    EXPECT_GE(r.nearest, kClearance) << "stage " << stage << ": " << r.nearestWhat << " at " << r.nearest
                                     << " in front of the camera, " << r.nearestTime << " s";
    EXPECT_TRUE(r.vanishedInView.empty()) << "stage " << stage << ": " << r.vanishedInView.front()
                                          << " vanished in view";
}

TEST(CameraPathTest, FromThePanToTheDishAndUpToTheNextStageNothingIsFlownThroughOrVanishes) {
    ExpectAClearFlight(1);  // its last floor is the one just above the dish view
}

// Seen from the dish view the fully tipped pan is edge-on, a bar beside the plate: once the cat
// has slid out it goes, and the whole cat lies on the plate.
TEST(CameraPathTest, TheTippedPanLeavesTheDishViewOnceTheCatIsOnThePlate) {
    Report r = FlyFromTheGoal(1);
    EXPECT_LE(r.fullyTippedPanFramesInView, 30);  // half a second: it stood there 1.7 s
    EXPECT_EQ(r.catParticlesOffThePlate, 0);
}

TEST(CameraPathLong, EveryStageFliesClear) {
    FloorController* fc = nullptr;
    TestWorld w;
    w.LoadScene("GameScene");
    w.Step();
    fc = w.Get<FloorController>("/Main");
    for (int stage = 2; stage <= fc->GetStageNum(); ++stage) ExpectAClearFlight(stage);
}

}  // namespace
}  // namespace pourpaw
