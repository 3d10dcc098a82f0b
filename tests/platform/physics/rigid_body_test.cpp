/*
 * Runs a sphere-shaped body through whole engine frames and checks where it ends up and which
 * contact events it reports. Each scenario builds a small world with one ball, adds tagged boxes,
 * steps it and compares the ball's position with the box faces. A recorder on the ball turns begin
 * and end calls into strings, so the order and number of events can be compared as a list. The
 * last scenario leaves out the sphere and expects a logged error instead.
 */
#include "platform/physics/rigid_body.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider_registry.h"
#include "platform/physics/sphere_collider.h"

namespace {

using namespace engine;

// Records begin / end calls as "+Tag" / "-Tag".
class ContactRecorder : public Component, public ContactReceiver {
  public:
    std::vector<std::string> events;
    void OnContactBegin(const RigidBodyContact& c) override {
        events.push_back("+" + c.other->gameObject()->tag);
    }
    void OnContactEnd(const RigidBodyContact& c) override {
        // An end without a collider is recorded as "-?", while a begin is expected to carry one.
        events.push_back("-" + (c.other ? c.other->gameObject()->tag : std::string("?")));
    }
};

// A ready world holding the ball under test. The pointers refer to objects created through the
// engine member, so they are only usable while this struct lives.
struct BodyWorld {
    Engine engine;
    GameObject* ball = nullptr;
    RigidBody* body = nullptr;
    ContactRecorder* recorder = nullptr;

    BodyWorld(Vector3 start, bool gravity, Transform* parent = nullptr) {
        // Equal to the frame time in Run, so one frame stands for one physics step.
        engine.time().fixedDeltaTime = 0.02f;
        ball = engine.CreateObject("Head", parent);
        // The ball stays inactive until its position, radius, gravity flag and recorder are in
        // place, so it does not become active half configured. The sphere is added before the
        // body, which needs one.
        ball->SetActive(false);
        ball->transform()->SetPosition(start);
        ball->AddComponent<SphereCollider>()->radius = 0.25f;
        body = ball->AddComponent<RigidBody>();
        body->useGravity = gravity;
        recorder = ball->AddComponent<ContactRecorder>();
        ball->SetActive(true);
    }
    BoxCollider* Box(const std::string& tag, Vector3 pos, Vector3 size, bool trigger = false) {
        GameObject* go = engine.CreateObject(tag);
        // The recorder writes tags, not names, so the tag has to be set for events to read
        // "+Floor".
        go->tag = tag;
        go->transform()->SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) engine.Frame(0.02f);
    }
};

TEST(RigidBody, FallsAndRestsOnAFloorWithOneContactBegin) {
    BodyWorld w({0, 3, 0}, true);
    // The box is 1 high and centred at -0.5, so its top face is at y = 0 and the ball should rest
    // with its centre at its radius, 0.25.
    w.Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    w.Run(150);
    float y = w.ball->transform()->position().y;
    EXPECT_NEAR(y, 0.25f, 0.02f);  // resting on the top face, not sunk in
    // A single begin over 150 steps shows that resting does not flicker between touching and
    // apart.
    EXPECT_EQ(w.recorder->events, (std::vector<std::string>{"+Floor"}));
    w.ball->transform()->SetPosition({0, 5, 0});
    // Drops the speed left from before, so that the ball placed at y = 5 is clear of the floor
    // during the one step that must report the end.
    w.body->velocity = Vector3::zero();
    w.Run(1);
    EXPECT_EQ(w.recorder->events, (std::vector<std::string>{"+Floor", "-Floor"}));
}

TEST(RigidBody, CountsTwoWallsAndReportsTriggersWithoutPushing) {
    BodyWorld w({0, 0, 0}, false);
    // The wall covers x from 0.2 to 0.4 and the ball reaches 0.25, so they overlap by 0.05 and the
    // centre has to move to x = -0.05 or less. The second wall does the same along z.
    w.Box("InWall", {0.3f, 0, 0}, {0.2f, 2, 2});   // overlaps on +x
    w.Box("OutWall", {0, 0, 0.3f}, {2, 2, 0.2f});  // overlaps on +z
    // Its top is at y = -0.2, within the ball's reach of -0.25, so a trigger that pushed would
    // lift the ball by 0.05.
    auto* trigger = w.Box("AddCube", {0, -0.3f, 0}, {0.5f, 0.2f, 0.5f}, true);
    w.Run(1);
    Vector3 p = w.ball->transform()->position();
    EXPECT_LT(p.x, 0.2f - 0.25f + 1e-3f);  // pushed out of both walls
    EXPECT_LT(p.z, 0.2f - 0.25f + 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);  // the trigger does not push
    // Two walls and the trigger: triggers count as touching although they do not push.
    EXPECT_EQ(w.body->touchingCount(), 3) << ::testing::PrintToString(w.recorder->events);
    EXPECT_TRUE(w.body->IsTouching(trigger->index()));
    // Switching a collider off ends its contact.
    trigger->SetEnabled(false);
    w.Run(1);
    EXPECT_EQ(w.recorder->events.back(), "-AddCube");
    EXPECT_EQ(w.body->touchingCount(), 2);
    // Switching the body's own sphere off ends the rest.
    w.body->sphere()->SetEnabled(false);
    w.Run(1);
    EXPECT_EQ(w.body->touchingCount(), 0);
    int ends = 0;
    // Each comparison adds 1 for an end event. The three expected are the trigger's and one for
    // each wall.
    for (const auto& e : w.recorder->events) ends += e[0] == '-';
    EXPECT_EQ(ends, 3);
}

TEST(RigidBody, UnderAMovingParentIsHeldOutOfAWall) {
    BodyWorld w({0, 0, 0}, false);
    GameObject* base = w.engine.CreateObject("PartsBase");
    w.ball->transform()->SetParent(base->transform(), true);
    // The near face is at 1.0 - 0.1 = 0.9, which lets the centre reach 0.9 - 0.25 = 0.65.
    w.Box("InWall", {1.0f, 0, 0}, {0.2f, 4, 4});
    // The parent walks until the head's centre would be just short of the wall.
    for (int i = 0; i < 18; ++i) {
        // The last position is 17 × 0.05 = 0.85, so from step 14 on (0.70) the parent alone would
        // carry the ball into the wall.
        base->transform()->SetPosition({0.05f * static_cast<float>(i), 0, 0});
        // Undoes the previous push, so the body has to be moved out again at every step.
        w.ball->transform()->SetLocalPosition({0, 0, 0});  // and code puts the head back
        w.Run(1);
        EXPECT_LE(w.ball->transform()->position().x, 0.9f - 0.25f + 1e-3f) << "step " << i;
    }
    // Being put back into the wall again and again must count as one lasting contact, with no end
    // and no second begin.
    EXPECT_EQ(w.recorder->events, (std::vector<std::string>{"+InWall"}));
}

TEST(RigidBody, ListenerExceptionIsLoggedAndTheStepGoesOn) {
    BodyWorld w({0, 0, 0}, false);
    w.Box("InWall", {0.3f, 0, 0}, {0.2f, 2, 2});
    int calls = 0;
    // Added next to the recorder's own callback, to show that a throwing listener does not keep
    // the recorder from getting its event.
    w.body->AddContactBeginListener(w.recorder, [&](const RigidBodyContact&) {
        ++calls;
        throw std::runtime_error("boom");
    });
    LogCapture log;
    w.Run(2);
    // The second step finds the contact already begun, so the listener is called once and only one
    // error is logged.
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("boom"), std::string::npos);
    EXPECT_EQ(w.recorder->events, (std::vector<std::string>{"+InWall"}));
}

TEST(RigidBody, WithoutASphereColliderIsAnError) {
    Engine engine;
    LogCapture log;
    GameObject* go = engine.CreateObject("Lonely");
    // The error is expected while the component is being added, before any frame has run.
    go->AddComponent<RigidBody>();
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("needs a SphereCollider"), std::string::npos);
    engine.Frame(0.02f);  // and nothing breaks afterwards
}

}  // namespace
