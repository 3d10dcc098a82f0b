/*
 * Checks that the head counts the walls it touches and that the cat's head position adjustment is
 * on only while that count is zero. Contacts are built by hand and passed to the begin and end
 * handlers, so no frame is stepped and the order of events is exactly the order of the calls.
 */
#include "cat/cats_parts.h"

#include <gtest/gtest.h>

#include "cat/cat_fluid_controller.h"
#include "cat/cat_scene.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/contact_receiver.h"

namespace pourpaw {
namespace {

class CatsPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.LoadText(test::CatSceneJson(R"(
          {"name": "WallA", "tag": "InWall", "components": {"BoxCollider": {}}},
          {"name": "WallB", "tag": "OutWall", "components": {"BoxCollider": {}}},
          {"name": "Ground", "tag": "Floor", "components": {"BoxCollider": {}}},
          {"name": "Wrong", "tag": "inwall", "components": {"BoxCollider": {}}},)"));
        parts = w.Get<CatsParts>("/PartsBase/Head");
        cat = w.Get<CatFluidController>("/Main");
        // Starts from a known "on", so that a later "off" can only come from a wall contact.
        cat->SetHeadPosAdjustEnabled(true);
    }
    engine::RigidBodyContact With(const char* path) {
        engine::RigidBodyContact c;
        c.other = w.Get<engine::BoxCollider>(path);
        c.otherIndex = c.other->index();
        return c;
    }

    test::TestWorld w;
    CatsParts* parts = nullptr;
    CatFluidController* cat = nullptr;
};

TEST_F(CatsPartsTest, AdjustmentIsOffWhileTheHeadTouchesAnyWall) {
    parts->OnContactBegin(With("/WallA"));
    EXPECT_FALSE(cat->isHeadRigidBodyPosAdjust());
    parts->OnContactBegin(With("/WallB"));
    EXPECT_EQ(parts->collisionNum(), 2);
    parts->OnContactEnd(With("/WallA"));
    EXPECT_FALSE(cat->isHeadRigidBodyPosAdjust());  // still touching the second wall
    parts->OnContactEnd(With("/WallB"));
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());
    EXPECT_EQ(parts->collisionNum(), 0);
}

TEST_F(CatsPartsTest, OtherCollidersAndNearMissTagsAreIgnored) {
    for (const char* path : {"/Ground", "/Wrong"}) {
        parts->OnContactBegin(With(path));
        EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust()) << path;
        EXPECT_EQ(parts->collisionNum(), 0) << path;
    }
    // With one wall counted, the end of a contact that was never counted must leave the count at
    // 1, whether its collider is no wall or is gone.
    parts->OnContactBegin(With("/WallA"));
    parts->OnContactEnd(With("/Ground"));
    EXPECT_FALSE(cat->isHeadRigidBodyPosAdjust());
    engine::RigidBodyContact gone;  // a collider destroyed during the contact
    parts->OnContactEnd(gone);
    EXPECT_EQ(parts->collisionNum(), 1);
}

// The count goes 1, 0 on the reset, and must stay 0 at the late end. If it fell to -1, the next
// wall would only bring it back to 0 and the adjustment would stay on.
TEST_F(CatsPartsTest, AnEndAfterAResetDoesNotStopTheNextWallFromCounting) {
    parts->OnContactBegin(With("/WallA"));
    parts->Reset();                       // a new cat is chosen while the head touches a wall
    cat->SetHeadPosAdjustEnabled(true);
    parts->OnContactEnd(With("/WallA"));  // that contact ends afterwards
    EXPECT_EQ(parts->collisionNum(), 0);
    EXPECT_TRUE(cat->isHeadRigidBodyPosAdjust());
    parts->OnContactBegin(With("/WallB"));
    EXPECT_FALSE(cat->isHeadRigidBodyPosAdjust());
}

}  // namespace
}  // namespace pourpaw
