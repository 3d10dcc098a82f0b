/*
 * Checks how the cat's parts follow its fluid body, and how showing, resizing, falling and
 * resetting move the solver. Most tests show the cat, write particle positions and velocities
 * straight into the solver, run one or more frames, and compare the transforms with values worked
 * out by hand. The fixture keeps the time scale at zero so the laid particles stay put between
 * frames. The first frame after the cat is shown measures a reference height that later frames are
 * compared with, so the order of laying and stepping matters. The last two tests load altered
 * scene text in a world of their own.
 */
#include "cat/cat_fluid_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cat/allocation_counter.h"
#include "cat/cat_parts_uv_changer.h"
#include "cat/cat_scene.h"
#include "cat/cats_parts.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/particle_effect.h"

namespace pourpaw {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using engine::Vector4;
using test::TestWorld;

void ExpectNear(Vector3 got, Vector3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// The signed difference a − b of two headings, in (−180, 180].
float AngleDiff(float a, float b) { return engine::Mathf::DeltaAngle(b, a); }

// A horizontal velocity (x, z) whose heading is `deg`.
Vector4 VelocityToward(float deg, float vy = 0) {
    // The x axis is mirrored: heading 0 gives (-1, 0) in (x, z), and heading 90 gives (0, 1).
    const float r = deg * engine::Mathf::Deg2Rad;
    return {-std::cos(r), vy, std::sin(r), 0};
}

// Each test gets a fresh world. The raw pointers are looked up in that world and are not owned
// here, so they must not be used beyond its life.
class CatFluidControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.LoadText(test::CatSceneJson());
        // Time stands still: frames place the parts on hand-laid particles, the solver never steps.
        w.engine().SetTimeScale(0);
        w.Step(1);
        cat = w.Get<CatFluidController>("/Main");
        solver = w.Get<engine::FluidSolver>("/Solver");
        actor = w.Get<engine::FluidActor>("/Solver/Actor");
        base = w.Find("/PartsBase")->transform();
        head = w.Find("/PartsBase/Head")->transform();
        solverT = w.Find("/Solver")->transform();
    }

    // Every particle of the cat at `centre` (solver space) moving with `vel`, except the first,
    // `up` above it, and the second, `down` below it.
    void Lay(Vector3 centre, float up, float down, Vector4 vel) {
        // The third particle and those after it stay at the centre, so at least three are needed.
        // With equal weights and up equal to down, the two displaced particles cancel out and the
        // centre of mass stays exactly at `centre`. Unequal values would shift it.
        const std::vector<int>& idx = actor->solverIndices();
        ASSERT_GE(idx.size(), 3u);
        for (size_t k = 0; k < idx.size(); ++k) {
            Vector3 p = centre;
            if (k == 0) p.y += up;
            if (k == 1) p.y -= down;
            // The actor's k-th particle lives at solver slot idx[k], so the solver's arrays must
            // be reached through that index and not through k.
            solver->positions()[static_cast<size_t>(idx[k])] = Vector4(p, 0);
            solver->velocities()[static_cast<size_t>(idx[k])] = vel;
        }
    }

    // Where the parts base goes without stretch for centre c, top lift `lift` (t − reference).
    Vector3 DirectPlace(Vector4 c, float lift) const {
        // The offsets 0.1 and 0.55 are in solver space and shrink with the body. For a solver at
        // (1, 5, 3), scale 0.5, centre (0.2, 0.1, -0.3) and no lift, the result is (1.15, 5.325,
        // 2.85).
        const Vector3 P = solverT->position();
        const Vector3 S = solverT->localScale();
        return {P.x + (0.1f + c.x) * S.x, P.y + (0.55f + c.y + lift) * S.y, P.z + c.z * S.z};
    }

    void Frame() { w.Step(1); }

    TestWorld w;
    CatFluidController* cat = nullptr;
    engine::FluidSolver* solver = nullptr;
    engine::FluidActor* actor = nullptr;
    Transform* base = nullptr;
    Transform* head = nullptr;
    Transform* solverT = nullptr;
};

TEST_F(CatFluidControllerTest, CreationHidesBodyAndPartsAndNothingMovesBeforeTheCatIsShown) {
    EXPECT_FALSE(w.Find("/PartsBase")->activeSelf());
    EXPECT_FALSE(w.Find("/Solver/Actor")->activeSelf());
    // -1 stands for a reference height that has not been measured yet; the first followed frame
    // after the cat is shown replaces it.
    EXPECT_FLOAT_EQ(cat->topDiffY(), -1.0f);
    ExpectNear(cat->partsInitPos(), {0, 0.2f, 0.1f});

    // Arbitrary places that following would overwrite, so finding them unchanged after three
    // frames and a direct call proves that the hidden cat's parts are left alone.
    base->SetPosition({5, 6, 7});
    head->SetLocalPosition({3, 3, 3});
    for (int i = 0; i < 3; ++i) Frame();
    cat->UpdatePartsPos();
    ExpectNear(base->position(), {5, 6, 7});
    ExpectNear(head->localPosition(), {3, 3, 3});
}

TEST_F(CatFluidControllerTest, ShowFluidPlacesTheBodyThreeAboveTheStartAtFullSizeAndTheTailFollows) {
    // Both flags and the scale are set to the opposite of what showing the cat should leave, so
    // the checks below would catch a reset that was forgotten.
    cat->SetPartsAngleToVelocity(true);
    cat->SetStartFall();
    solverT->SetLocalScale({0.3f, 0.3f, 0.3f});
    cat->ShowFluid({0, 0, 0});
    ExpectNear(solverT->position(), {0, 3, 0});
    ExpectNear(solverT->localScale(), {1, 1, 1});
    EXPECT_TRUE(w.Find("/Solver/Actor")->activeSelf());
    EXPECT_TRUE(w.Find("/PartsBase")->activeSelf());
    EXPECT_FALSE(w.Find("/PartsBase/Tail")->activeSelf());
    EXPECT_TRUE(cat->isStartFluid());
    EXPECT_FALSE(cat->isPartsAngleToVelocity());
    EXPECT_FALSE(cat->isStartFall());
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());
    // The actor was loaded and re-formed at rest around the new place.
    ASSERT_GT(actor->particleCount(), 0);
    for (int i : actor->solverIndices()) EXPECT_EQ(solver->velocities()[static_cast<size_t>(i)], Vector4::zero());

    // A second show starts from the new argument and does not add to the old place: the height is
    // -2 + 3 = 1.
    cat->ShowFluid({1.5f, -2, 4});
    ExpectNear(solverT->position(), {1.5f, 1, 4});
    ExpectNear(cat->startPos(), {1.5f, 1, 4});

    // The tail's delay needs running time, which the fixture has stopped. The two checks bracket
    // it: still hidden after 0.4 s, visible by 0.6 s.
    w.engine().SetTimeScale(1);
    w.StepSeconds(0.4f);
    EXPECT_FALSE(w.Find("/PartsBase/Tail")->activeSelf());
    w.StepSeconds(0.2f);
    EXPECT_TRUE(w.Find("/PartsBase/Tail")->activeSelf());
}

TEST_F(CatFluidControllerTest, BaseHeightTracksHowMuchTallerTheBodyIsThanAtFirstSight) {
    cat->ShowFluid({1, 2, 3});
    solverT->SetLocalScale({0.5f, 0.5f, 0.5f});
    const Vector3 c0{0.2f, 0.1f, -0.3f};
    const Vector4 fast{0, 5, 0, 0};  // vertical speed 5: never counts as stretched

    // The first followed frame takes the top's distance from the centre, 0.4, as the reference, so
    // its own lift is 0.
    Lay(c0, 0.4f, 0.4f, fast);
    Frame();
    const Vector4 c = cat->GetCenterOfMass();
    ExpectNear(Vector3(c), c0);
    EXPECT_NEAR(cat->topDiffY(), 0.4f, 1e-5f);
    ExpectNear(base->position(), DirectPlace(c, 0));
    ExpectNear(base->localScale(), {0.5f, 0.5f, 0.5f});

    // The lift is 0.7 - 0.4 = 0.3 in solver space, which raises the base by 0.15 in the world at
    // scale 0.5. The body is 1.4 tall here, and the vertical speed keeps it from being treated as
    // stretched.
    Lay(c0, 0.7f, 0.7f, fast);  // the top is 0.3 further above the centre
    Frame();
    EXPECT_NEAR(cat->topDiffY(), 0.4f, 1e-5f);  // the reference is never measured again
    ExpectNear(base->position(), DirectPlace(c, 0.3f));

    Lay(c0, 3.0f, 3.0f, fast);  // however tall: the lift is at most 1 − 0.4
    Frame();
    ExpectNear(base->position(), DirectPlace(c, 0.6f));
}

TEST_F(CatFluidControllerTest, HeadingTurnsHalfADegreeAFrameTheShortWay) {
    cat->ShowFluid({0, 0, 0});
    struct Case {
        float from;
        float target;  // < 0: the flag is clear, the parts turn toward 270
        float want;
    };
    // A turn is 0.5 toward the target by the shorter side: 10 to 350 is -20 and gives 9.5, while 0
    // to 270 is -90 and gives 359.5. Gaps of 0.15 and 0.1 are too small to act on and leave the
    // heading as it was.
    const Case cases[] = {
        {10, 350, 9.5f},    {350, 10, 350.5f}, {100, 100.15f, 100}, {100, 101, 100.5f},
        {200, 100, 199.5f}, {0, -1, 359.5f},   {280, -1, 279.5f},   {270.1f, -1, 270.1f},
    };
    for (const Case& k : cases) {
        cat->SetPartsAngleToVelocity(k.target >= 0);
        // With the flag clear the body still moves toward heading 0, so a controller that wrongly
        // followed the velocity would turn 280 up to 280.5 instead of down to 279.5.
        Lay({0, 0, 0}, 0.2f, 0.2f, VelocityToward(k.target >= 0 ? k.target : 0));
        base->SetEulerAngles({0, k.from, 0});
        Frame();
        EXPECT_NEAR(AngleDiff(base->eulerAngles().y, k.want), 0, 2e-3f) << k.from << " -> " << k.target;
        EXPECT_NEAR(base->eulerAngles().x, 0, 1e-3f);
        EXPECT_NEAR(AngleDiff(base->eulerAngles().z, 0), 0, 1e-3f);
    }

    // With the flag clear the heading settles on 270, 0.5 a frame, and stays there.
    cat->SetPartsAngleToVelocity(false);
    base->SetEulerAngles({0, 0, 0});
    // 100 frames at 0.5 cover 50 degrees, from 360 down to 310. The remaining 40 take 80 of the
    // next 200 frames, and the rest show that the heading does not run past 270.
    for (int i = 0; i < 100; ++i) Frame();
    EXPECT_NEAR(AngleDiff(base->eulerAngles().y, 310), 0, 0.05f);
    for (int i = 0; i < 200; ++i) Frame();
    EXPECT_NEAR(AngleDiff(base->eulerAngles().y, 270), 0, 0.2f);
}

TEST_F(CatFluidControllerTest, StretchedSlowBodySinksAndStretchesGraduallyAndJumpsBackWhenReleased) {
    cat->ShowFluid({0, 0, 0});
    const Vector3 c0{0, 0.1f, 0};
    // This frame fixes the reference top at 0.3. The body is 0.6 tall, too short to count as
    // stretched, so the base is placed directly.
    Lay(c0, 0.3f, 0.3f, {0, 0, 0, 0});
    Frame();
    const Vector4 c = cat->GetCenterOfMass();
    const float h1 = DirectPlace(c, 0).y;
    EXPECT_NEAR(base->position().y, h1, 1e-5f);

    // 1.4 from top to bottom while moving up at 2.9: stretched. The target is the direct
    // height (lifted by 0.4) minus 0.45, i.e. 0.05 below the current height.
    Lay(c0, 0.7f, 0.7f, {0, 2.9f, 0, 0});
    // With the solver at height 3, h1 is 3.65 and the target 3.65 + 0.4 - 0.45 = 3.6. The base
    // sinks at most 0.02 a frame, through 3.63 and 3.61 to 3.6, and the last step is cut to 0.01
    // so that it does not overshoot.
    const float wantHeights[] = {h1 - 0.02f, h1 - 0.04f, h1 - 0.05f, h1 - 0.05f};
    for (int i = 0; i < 4; ++i) {
        Frame();
        EXPECT_NEAR(base->position().y, wantHeights[i], 1e-4f) << "frame " << i;
        EXPECT_NEAR(base->localScale().y, 1.0f + 0.05f * static_cast<float>(i + 1), 1e-4f);
        EXPECT_FLOAT_EQ(base->localScale().x, 1.0f);
        EXPECT_FLOAT_EQ(base->localScale().z, 1.0f);
    }
    // At 0.05 a frame the scale reaches 2 on the 20th stretched frame. Without the limit, these 34
    // frames would take it to 2.7.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_NEAR(base->localScale().y, 2.0f, 1e-5f);  // never beyond twice the body's scale

    // Falling or rising at 3 or more: the test fails and the base is placed directly at once.
    Lay(c0, 0.7f, 0.7f, {0, -3.0f, 0, 0});
    // One frame is enough to undo the whole stretch: the height goes to 3.65 + 0.4 = 4.05 and the
    // vertical scale from 2 back to 1.
    Frame();
    EXPECT_NEAR(base->position().y, DirectPlace(c, 0.4f).y, 1e-4f);
    ExpectNear(base->localScale(), {1, 1, 1});

    // Short again (1.2 is not more than 1.2), slow: direct as well.
    Lay(c0, 0.6f, 0.6f, {0, 0, 0, 0});
    Frame();
    EXPECT_NEAR(base->position().y, DirectPlace(c, 0.3f).y, 1e-4f);
}

TEST_F(CatFluidControllerTest, HeadIsPulledBackToRestUnlessItTouchesAWallAndSnapsWhenFarOrNear) {
    cat->ShowFluid({0, 0, 0});
    Lay({0, 0, 0}, 0.2f, 0.2f, {0, 0, 0, 0});
    const Vector3 rest = cat->partsInitPos();
    // Unit length, so the offset in each case is the head's true distance from rest.
    const Vector3 dir = Vector3(1, 2, 2).normalized();
    struct Case {
        float offset;
        bool adjust;
        float wantOffset;
    };
    // With the adjustment on, 0.05 is near enough to snap to rest and 0.5 moves back by 0.1 to
    // 0.4. With it off both stay where they are, but at 1.5 the head is brought back either way.
    const Case cases[] = {
        {0.05f, true, 0}, {0.05f, false, 0.05f}, {0.5f, true, 0.4f}, {0.5f, false, 0.5f},
        {1.5f, true, 0},  {1.5f, false, 0},
    };
    for (const Case& k : cases) {
        cat->SetHeadPosAdjustEnabled(k.adjust);
        head->SetLocalPosition(rest + dir * k.offset);
        // The tilt must be gone after one frame even in the cases where the position is left
        // alone.
        head->SetLocalEulerAngles({30, 10, 5});
        Frame();
        ExpectNear(head->localPosition(), rest + dir * k.wantOffset);
        EXPECT_TRUE(head->localRotation() == Quaternion::Euler(0, -90, 0)) << k.offset;
    }
}

TEST_F(CatFluidControllerTest, FallModePlacesWithoutLiftOrStretchKeepsHeadingAndHeadAtRest) {
    cat->ShowFluid({0, 0, 0});
    solverT->SetLocalScale({0.8f, 0.8f, 0.8f});
    Lay({0, 0, 0}, 0.2f, 0.2f, {0, 0, 0, 0});
    Frame();  // reference top 0.2
    cat->SetStartFall();
    cat->SetPartsAngleToVelocity(true);
    // Everything set up from here would show in normal following: the heading would turn toward
    // 90, the head would stay 0.5 off with its adjustment disabled, and the tall slow body would
    // be lifted and stretched. Fall mode has to override all of it.
    base->SetEulerAngles({0, 10, 0});
    cat->SetHeadPosAdjustEnabled(false);
    head->SetLocalPosition(cat->partsInitPos() + Vector3(0.5f, 0, 0));
    Lay({0.3f, -0.2f, 0.1f}, 0.9f, 0.9f, VelocityToward(90, 1));  // tall, slow, moving off 10°
    for (int i = 0; i < 5; ++i) Frame();
    ExpectNear(base->position(), DirectPlace(cat->GetCenterOfMass(), 0));
    ExpectNear(base->localScale(), {0.8f, 0.8f, 0.8f});
    EXPECT_NEAR(AngleDiff(base->eulerAngles().y, 10), 0, 1e-3f);
    ExpectNear(head->localPosition(), cat->partsInitPos());
}

TEST_F(CatFluidControllerTest, TenShrinksReachTheSmallestSizeInNineStepsAndGrowthStopsAtFull) {
    cat->ShowFluid({0, 0, 0});
    auto* add = w.Get<engine::ParticleEffect>("/Effects/Add");
    auto* reduce = w.Get<engine::ParticleEffect>("/Effects/Reduce");

    // At full size a grow block changes nothing: no move, no effect.
    const Vector3 before = solverT->position();
    cat->OnCollisionAddCube();
    ExpectNear(solverT->position(), before);
    EXPECT_EQ(add->playCount(), 0u);

    // The ninth shrink reaches 0.1. The tenth must leave the size as it is and must not play the
    // effect, so the play count stays at 9.
    for (int k = 1; k <= 10; ++k) {
        cat->OnCollisionReduceCube();
        const float want = k <= 9 ? 1.0f - 0.1f * static_cast<float>(k) : 0.1f;
        EXPECT_NEAR(solverT->localScale().x, want, 1e-5f) << "shrink " << k;
        EXPECT_EQ(solverT->localScale().x, solverT->localScale().y);
        EXPECT_EQ(solverT->localScale().x, solverT->localScale().z);
        EXPECT_EQ(reduce->playCount(), static_cast<unsigned>(k <= 9 ? k : 9));
    }
    // The shrink effect sits at the solver's local position itself.
    ExpectNear(reduce->transform()->localPosition(), solverT->localPosition());

    cat->OnCollisionAddCube();
    EXPECT_NEAR(solverT->localScale().x, 0.2f, 1e-5f);
    EXPECT_EQ(add->playCount(), 1u);
    ExpectNear(add->transform()->localPosition(), solverT->localPosition() + Vector3(0, 1, 0));
    // From 0.2, eight of these twelve grows reach full size and the last four do nothing. With the
    // grow before them, that makes 9 plays.
    for (int k = 0; k < 12; ++k) cat->OnCollisionAddCube();
    EXPECT_FLOAT_EQ(solverT->localScale().x, 1.0f);
    EXPECT_EQ(add->playCount(), 9u);
}

TEST_F(CatFluidControllerTest, SizeChangeReformsTheBodyAroundItsCentreRaisedByTheOffset) {
    cat->ShowFluid({0, 0, 0});
    solverT->SetLocalScale({0.5f, 0.5f, 0.5f});
    // Position and centre are read before the grow because re-forming the body changes both. The
    // move uses the old scale 0.5, not the new 0.6: from (0, 3, 0) with centre (0.4, -0.2, 0.6)
    // the solver goes to (0.2, 3.175, 0.3).
    const Vector3 P = solverT->position();
    Lay({0.4f, -0.2f, 0.6f}, 0.1f, 0.1f, {1, 2, 3, 0});
    const Vector4 c = cat->GetCenterOfMass();
    cat->OnCollisionAddCube();
    ExpectNear(solverT->position(), {P.x + c.x * 0.5f, P.y + (c.y + 0.55f) * 0.5f, P.z + c.z * 0.5f});
    EXPECT_NEAR(solverT->localScale().x, 0.6f, 1e-5f);
    // Re-formed: back in the initial arrangement around the actor's origin, at rest.
    const std::vector<Vector3>& shape = actor->blueprint().positions;
    const Vector3 origin = actor->OriginInSolver();
    // The blueprint's k-th position belongs to the k-th entry of solverIndices, so the two lists
    // are walked together.
    for (size_t k = 0; k < shape.size(); ++k) {
        const size_t i = static_cast<size_t>(actor->solverIndices()[k]);
        ExpectNear(Vector3(solver->positions()[i]), origin + shape[k]);
        EXPECT_EQ(solver->velocities()[i], Vector4::zero());
    }
}

TEST_F(CatFluidControllerTest, FallAndPanDoubleTheSizeAndRetryRestoresFullSize) {
    cat->ShowFluid({2, 0, 1});
    cat->OnCollisionReduceCube();
    cat->OnCollisionReduceCube();  // 0.8
    cat->SetStartFall();
    cat->SetHeadPosAdjustEnabled(false);

    // Doubles the current size, 0.8 to 1.6, and puts the solver 20 above the given point: 1 + 20 =
    // 21.
    cat->SetFallPosition({-4, 1, 6});
    EXPECT_NEAR(solverT->localScale().x, 1.6f, 1e-5f);
    EXPECT_NEAR(solverT->localScale().z, 1.6f, 1e-5f);
    ExpectNear(solverT->position(), {-4, 21, 6});

    // Goes back to the place kept by ShowFluid, (2, 0 + 3, 1), and to scale 1 whatever the size
    // was, so the next shrink starts from full size again.
    cat->ResetStartPosition();
    ExpectNear(solverT->localScale(), {1, 1, 1});
    ExpectNear(solverT->position(), {2, 3, 1});
    EXPECT_FALSE(cat->isStartFall());
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());

    cat->OnCollisionReduceCube();  // 0.9
    // Doubles 0.9 to 1.8 as well, but uses the fixed position as it stands, with no height added.
    cat->SetFallPanPosition();
    EXPECT_NEAR(solverT->localScale().y, 1.8f, 1e-5f);
    ExpectNear(solverT->position(), CatFluidController::FALL_PAN_POS);
}

TEST_F(CatFluidControllerTest, FrozenBodyKeepsTheTransformsFinite) {
    cat->ShowFluid({0, 0, 0});
    Lay({0.1f, 0.2f, 0.3f}, 0.2f, 0.2f, {0, 0, 0, 0});
    cat->FreezeParticles();
    EXPECT_FALSE(solver->distanceConstraintParameters.enabled);
    for (float m : solver->invMasses()) EXPECT_EQ(m, 0.0f);

    // No particle has weight now; the centre is the plain mean instead of 0 ÷ 0.
    ExpectNear(Vector3(cat->GetCenterOfMass()), {0.1f, 0.2f, 0.3f});
    // This is the first frame followed since the cat was shown, so it also measures the reference,
    // and the lift expected below is 0.
    Frame();
    const Vector3 p = base->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    ExpectNear(p, DirectPlace(cat->GetCenterOfMass(), 0));
    cat->ResetAndAdjustSolvePos();
    const Vector3 s = solverT->position();
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.z));
}

TEST_F(CatFluidControllerTest, DiagnosticsAndVelocityReset) {
    cat->ShowFluid({0, 0, 0});
    Lay({0, 0, 0}, 0.1f, 0.1f, {1, 1, 1, 0});
    cat->SetAllVelocityZero();
    for (int i : actor->solverIndices()) EXPECT_EQ(solver->velocities()[static_cast<size_t>(i)], Vector4::zero());

    w.log().Clear();
    // One differing value shows that each line logs its own particle's inverse mass and not a
    // shared one.
    solver->invMasses()[1] = 0.5f;
    cat->TestFluid();
    const std::vector<std::string> lines = w.log().Infos();
    ASSERT_EQ(lines.size(), static_cast<size_t>(solver->particleCount()));
    EXPECT_EQ(lines[0], "invMasses[0]=1");
    EXPECT_EQ(lines[1], "invMasses[1]=0.5");

    w.log().Clear();
    const Vector3 P = solverT->position();
    // The inverse masses are no longer equal, so the centre need not be zero and is asked for
    // rather than assumed. Like the position, it must be read before the reset moves the body.
    const Vector4 c = cat->GetCenterOfMass();
    cat->ChangeSizeReset();
    const Vector3 want{P.x + c.x, P.y + c.y + 0.6f, P.z + c.z};
    ExpectNear(solverT->position(), want);
    ASSERT_EQ(w.log().Infos().size(), 1u);
    // rfind with start 0 can match only at the beginning, so this tests for a prefix and leaves
    // the logged numbers unchecked.
    EXPECT_EQ(w.log().Infos()[0].rfind("GetCenterOfMass:(", 0), 0u) << w.log().Infos()[0];
}

TEST_F(CatFluidControllerTest, SelectCatPartsResetsTheHeadAndSkinAndHidesTheParts) {
    cat->ShowFluid({0, 0, 0});
    auto* headCollider = w.Get<engine::SphereCollider>("/PartsBase/Head");
    // Switching the collider off must leave the head's pull to rest enabled; the two are separate
    // settings.
    cat->SetHeaderColliderEnabled(false);
    EXPECT_FALSE(headCollider->enabled());
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());
    cat->SetHeadPosAdjustEnabled(false);
    cat->SetStartFall();
    auto* uv = w.Get<CatPartsUvChanger>("/Main");
    engine::Mesh* headMesh = w.Get<engine::MeshFilter>("/PartsBase/Head")->mesh();

    w.log().Clear();
    cat->SelectCatParts(3);
    EXPECT_EQ(w.log().Infos(), std::vector<std::string>{"Select Cat:3"});
    EXPECT_TRUE(headCollider->enabled());
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());
    EXPECT_FALSE(cat->isStartFall());
    EXPECT_FALSE(w.Find("/PartsBase")->activeSelf());
    EXPECT_EQ(w.Get<CatsParts>("/PartsBase/Head")->collisionNum(), 0);
    const std::vector<Vector2>& start = uv->initUvList()[0];
    ASSERT_EQ(headMesh->uv().size(), start.size());
    // The expected coordinates are computed from the stored initial list, not from the mesh's
    // present ones: skin 3 lies 0.25 lower in V.
    for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(headMesh->uv()[i], start[i] + Vector2(0, -0.25f));
}

TEST_F(CatFluidControllerTest, PartsFollowAllocatesNothing) {
    cat->ShowFluid({0, 0, 0});
    cat->SetPartsAngleToVelocity(true);
    // 1.4 tall at vertical speed 1 counts as stretched, and heading 45 gives the parts something
    // to turn toward, so the counted calls do real work.
    Lay({0, 0, 0}, 0.7f, 0.7f, VelocityToward(45, 1));
    // Lets the first followed frame, which also measures the reference, pass before counting
    // starts.
    Frame();
    testing::AllocationCounter count;
    // Calls the follow step directly, because a whole frame would also count what the rest of the
    // world allocates on this thread. The call after SetStartFall covers the fall path too.
    for (int i = 0; i < 10; ++i) cat->UpdatePartsPos();
    cat->SetStartFall();
    cat->UpdatePartsPos();
    EXPECT_EQ(count.Allocations(), 0u);
}

TEST(CatFluidControllerSceneTest, MissingReferencesAreNamed) {
    TestWorld w;
    std::string json = test::CatSceneJson();
    // If the scene text no longer holds this exact entry, find returns npos and replace throws
    // std::out_of_range. The test then fails instead of loading an unaltered scene.
    json.replace(json.find(R"("_solver": "/Solver", )"), std::string(R"("_solver": "/Solver", )").size(), "");
    try {
        w.LoadText(json);
        ADD_FAILURE() << "a cat without its solver was loaded";
    } catch (const engine::SceneLoadError& e) {
        // The message has to name the component, the object's path and the field, so that a broken
        // scene can be mended from the text alone.
        EXPECT_NE(std::string(e.what()).find("CatFluidController on '/Main': _solver is not set"), std::string::npos)
            << e.what();
    }
}

TEST(CatFluidControllerSceneTest, AnActorThatNeverLoadedIsNotFollowed) {
    TestWorld w;
    std::string json = test::CatSceneJson();
    const std::string shape = R"("blobShape": "box")";
    // Swaps in a shape name that the actor cannot load, which leaves it without particles while
    // the rest of the scene loads normally.
    json.replace(json.find(shape), shape.size(), R"("blobShape": "blob")");
    w.LoadText(json);
    w.Step(1);
    auto* cat = w.Get<CatFluidController>("/Main");
    cat->ShowFluid({0, 0, 0});  // the actor fails to load: its error is logged
    EXPECT_FALSE(w.log().Errors().empty());
    ASSERT_TRUE(cat->actor()->solverIndices().empty());
    engine::Transform* base = w.Find("/PartsBase")->transform();
    // With no particles there is no centre to follow, so three frames must leave the base at this
    // arbitrary place although the cat is shown.
    base->SetPosition({1, 2, 3});
    w.Step(3);
    ExpectNear(base->position(), {1, 2, 3});
}

}  // namespace
}  // namespace pourpaw
