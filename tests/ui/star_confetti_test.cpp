// The result's effects in the real game scene: each star bursts confetti from behind its place
// on screen as it comes up; the pan puffs steam while the cat is on it. Both hold while paused.
#include "ui/star_confetti.h"

#include <gtest/gtest.h>

#include "game/game_controller.h"
#include "platform/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/particle_effect.h"
#include "platform/transform.h"
#include "platform/ui.h"
#include "stage/pan_sizzle.h"
#include "support/test_world.h"

namespace pourpaw {
namespace {

using namespace engine;
using test::TestWorld;

TEST(StarConfetti, EachStarBurstsConfettiFromBehindItsPlace) {
    TestWorld w;
    w.LoadScene("GameScene");
    w.Step();
    auto* confetti = w.Get<StarConfetti>("/StarConfetti");
    auto* fx = w.Get<ParticleEffect>("/StarConfetti");
    w.Step(3);
    EXPECT_EQ(confetti->bursts(), 0) << "no star, no confetti";

    // The first star stays up while the second appears, so the second pass also shows that the
    // emitter moves on to the new star.
    for (const char* star : {"/Canvas/Game/Star0", "/Canvas/Game/Star1"}) {
        w.Find(star)->SetActive(true);
        w.Step();
        Rect rect;
        ASSERT_TRUE(Ui::ScreenRect(w.Find(star), rect));
        // The star is laid out on the screen and the emitter sits in the world, so the emitter is
        // projected back to pixels and compared within one pixel.
        const Vector3 at = Camera::main()->WorldToScreenPoint(fx->transform()->position());
        EXPECT_NEAR(at.x, rect.center().x, 1.0f) << star;
        EXPECT_NEAR(at.y, rect.center().y, 1.0f) << star;
    }
    EXPECT_EQ(confetti->bursts(), 2);
    // Two bursts of count particles each are alive together, so moving the emitter for the second
    // burst must not clear the first.
    EXPECT_EQ(fx->aliveCount(), 2 * fx->count) << "the first star's confetti still flies";
    w.Step(10);
    EXPECT_EQ(confetti->bursts(), 2) << "a star that stays up bursts once";

    w.engine().SetPaused(true);
    // Taken after pausing and compared for exact equality, so even a single simulated frame would
    // show.
    const Vector3 p = fx->particles()[0].position;
    w.StepSeconds(0.5f);
    EXPECT_EQ(fx->particles()[0].position, p) << "held while paused";
}

TEST(PanSizzle, SteamPuffsWhileTheCatIsOnThePanAndDiesDown) {
    TestWorld w;
    w.LoadScene("GameScene");
    w.Step();
    auto* sizzle = w.Get<PanSizzle>("/FryingPan/Steam");
    w.StepSeconds(0.5f);
    EXPECT_EQ(sizzle->puffed(), 0);
    // Setting the flag directly stands in for landing the cat, so no play is needed to reach the
    // pan.
    w.Get<GameController>("/Main")->isOnFlyingPan = true;
    w.Step();
    EXPECT_EQ(sizzle->puffed(), 1) << "a puff as the cat lands";
    w.engine().SetPaused(true);
    w.StepSeconds(2);
    EXPECT_EQ(sizzle->puffed(), 1) << "nothing while paused";
    w.engine().SetPaused(false);
    w.StepSeconds(4);
    // Equality checks both ends: the remaining puffs do come after the pause, and they stop at the
    // puffs limit although the cat is still on the pan.
    EXPECT_EQ(sizzle->puffed(), sizzle->puffs) << "then the rest, further apart";
}

}  // namespace
}  // namespace pourpaw
