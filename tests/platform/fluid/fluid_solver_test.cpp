/*
 * Runs the particle solver in small scenes and checks what comes out: how the body rests, flows
 * and stays out of solid colliders, which contacts are reported, and how resets, listeners and bad
 * settings behave. A typical test builds a FluidWorld, changes settings, calls Start, adds
 * colliders, runs fixed steps and then reads positions, velocities and contacts straight from the
 * solver. Several tests compare runs bit for bit across thread counts and vector widths. Those
 * settings are shared by the whole process, so a test that changes them puts them back before it
 * ends.
 */
#include "platform/fluid/fluid_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "cat/allocation_counter.h"
#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_fixture.h"
#include "platform/log.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/sphere_collider.h"
#include "platform/physics/collider_registry.h"

namespace {

using namespace engine;
using fluid_test::FluidWorld;

// Lowest signed distance of any particle to a box's surface, in solver units (negative: inside).
float DeepestInside(FluidWorld& w, BoxCollider* box) {
    // The shape is posed in world space, so each particle is brought there with ToWorld before
    // measuring. The smallest distance wins, which lets a single sunken particle decide the
    // result. A particle that has passed right through reads as positive again.
    Shape s = box->WorldShape();
    float worst = 1e30f;
    for (int i : w.actor->solverIndices()) {
        Vector3 n;
        worst = std::fmin(
            worst,
            s.SignedDistance(w.solver->ToWorld(w.solver->positions()[static_cast<std::size_t>(i)]), &n));
    }
    return worst;
}

// The body gets 2 seconds to land and 6 more to settle. The limits on height work from both sides:
// the ball starts about 1.2 high, so it may sag to 0.55 but must not swell past 1.25.
TEST(FluidSolver, BodyComesToRestOnAFloorAsOnePiece) {
    FluidWorld w({0, 1, 0});
    w.Start();
    auto* floor = w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
    const int count = w.actor->particleCount();
    // A ball of radius 0.6 at spacing 0.095 holds roughly 1,000 lattice points. The guard keeps
    // the limits below from being met by a nearly empty body.
    ASSERT_GT(count, 800);
    w.Run(100);
    double landing = w.KineticEnergy();
    w.Run(300);
    double rest = w.KineticEnergy();
    EXPECT_LT(rest, landing * 0.05) << "kinetic energy must decay at rest";
    // Half the mean squared speed below 0.001 means v² below 0.002, which is a speed of about
    // 0.045 units per second.
    EXPECT_LT(rest / count, 1e-3) << "rms speed above ~4.5 cm/s at rest";
    float height = w.MaxY() - w.MinY();
    EXPECT_GT(height, 0.55f) << "flattened into a puddle";
    EXPECT_LT(height, 1.25f);
    EXPECT_GT(DeepestInside(w, floor), 0.0f) << "a particle sank into the floor";
    EXPECT_TRUE(w.AllFinite());
    // One soft creature: every particle within the kernel reach of the body's centre blob.
    Vector3 c = w.Centroid();
    for (int i : w.actor->solverIndices())
        EXPECT_LT((Vector3(w.solver->positions()[static_cast<std::size_t>(i)]) - c).magnitude(), 1.5f);
}

TEST(FluidSolver, FlowsDownhillAlongTheTilt) {
    struct Tilt {
        Vector3 euler;
    };
    // Tilting both ways about two axes shows a solver that favours one direction, for instance
    // through the order in which it handles neighbours.
    const Tilt tilts[] = {{{0, 0, 15}}, {{0, 0, -15}}, {{15, 0, 0}}, {{-15, 0, 0}}};
    for (const Tilt& t : tilts) {
        FluidWorld w({0, 0.7f, 0});
        w.Start();
        auto* floor = w.AddBox("Floor", {0, -0.25f, 0}, {30, 0.5f, 30}, t.euler);
        Vector3 n = floor->WorldShape().pose.rotation * Vector3::up();
        Vector3 g{0, -1, 0};
        // Gravity with its part along the floor's normal removed points down the slope. At 15°
        // that remainder is only about 0.26 long, so it is normalized before distances are
        // measured along it.
        Vector3 downhill = (g - n * Vector3::Dot(g, n)).normalized();
        Vector3 start = w.Centroid();
        w.Run(75);
        Vector3 moved = w.Centroid() - start;
        float along = Vector3::Dot(moved, downhill);
        // What is left after taking out the downhill and the normal part is sideways drift, which
        // may be at most a fifth of the distance travelled.
        Vector3 across = moved - downhill * along - n * Vector3::Dot(moved, n);
        EXPECT_GT(along, 0.5f) << "tilt " << t.euler;
        EXPECT_LT(across.magnitude(), 0.2f * along) << "tilt " << t.euler;
        EXPECT_GT(DeepestInside(w, floor), -0.01f) << "tunnelled at tilt " << t.euler;
    }
}

TEST(FluidSolver, NoTunnellingThroughThinFloorsAtFullTiltOrAfterATwentyUnitDrop) {
    // At full tilt the body runs the length of a thin floor into an end wall.
    {
        FluidWorld w({0, 0.8f, 0});
        w.Start();
        auto* floor = w.AddBox("Floor", {0, -0.1f, 0}, {12, 0.2f, 4}, {0, 0, 15});
        // The positive turn about z raises the +x end, so the body runs towards -x, where this
        // wall waits. It has the same tilt as the floor and so stands square to it.
        auto* wall = w.AddBox("EndWall", {-5.5f, 0, 0}, {0.2f, 6, 4}, {0, 0, 15});
        w.Run(200);
        EXPECT_GT(DeepestInside(w, floor), -0.01f);
        EXPECT_GT(DeepestInside(w, wall), -0.01f);
        // DeepestInside alone can't tell a particle above the floor from one that came out below.
        // Measured along the normal, the floor's centre lies at -0.1 · cos 15° = -0.097 and its
        // top 0.1 higher, near 0.003, so a positive value means the upper side.
        for (int i : w.actor->solverIndices())  // still on the floor's upper side
            EXPECT_GT(Vector3::Dot(w.solver->ToWorld(w.solver->positions()[static_cast<std::size_t>(i)]),
                                   floor->WorldShape().pose.rotation * Vector3::up()),
                      0.0f);
        EXPECT_TRUE(w.AllFinite());
    }
    // The fall: twice the size, 20 units above a thin pan that moves and tips.
    {
        FluidWorld w({0, 20, 0}, 2.0f);
        w.Start();
        auto* pan = w.AddBox("FlyingPan", {0, -0.1f, 0}, {4, 0.15f, 4});
        for (int i = 0; i < 250; ++i) {
            float t = 0.02f * static_cast<float>(i);
            pan->transform()->SetPosition({0.5f * std::sin(2 * t), -0.1f, 0});
            // The pan swings sideways from the start and begins to tip after 3 seconds, at 10° per
            // second, reaching almost 20° by the last step.
            pan->transform()->SetEulerAngles({0, 0, t > 3 ? 10.0f * (t - 3) : 0.0f});
            w.Run(1);
            // Checked after each step, since a particle caught inside the thin pan could be out on
            // the other side a few steps later.
            ASSERT_GT(DeepestInside(w, pan), -0.01f) << "step " << i;
        }
        EXPECT_TRUE(w.AllFinite());
    }
}

TEST(FluidSolver, AContainerThatJumpsInOneStepKeepsTheBodyInside) {
    // A pan with rims teleported sideways (as a roll that starts anywhere on its circle):
    // the rims sweep the particles along and nothing is shoved out through the thin bottom.
    FluidWorld w({0, 0.8f, 0}, 1.0f, 0.45f);
    w.Start();
    GameObject* pan = w.engine.CreateObject("Pan");
    // The parts are children of one object, so moving that object carries the bottom and the four
    // rims in the same step.
    auto part = [&](const char* name, Vector3 pos, Vector3 size) {
        GameObject* go = w.engine.CreateObject(name, pan->transform());
        go->transform()->SetLocalPosition(pos);
        go->AddComponent<BoxCollider>()->size = size;
    };
    part("Bottom", {0, -0.1f, 0}, {2.4f, 0.2f, 2.4f});
    part("RimRight", {1.3f, 0.5f, 0}, {0.2f, 1.0f, 2.8f});
    part("RimLeft", {-1.3f, 0.5f, 0}, {0.2f, 1.0f, 2.8f});
    part("RimFar", {0, 0.5f, 1.3f}, {2.8f, 1.0f, 0.2f});
    part("RimNear", {0, 0.5f, -1.3f}, {2.8f, 1.0f, 0.2f});
    w.Run(100);  // settled in the pan
    // The pan jumps 1.5 sideways in single steps, back and forth.
    int escaped = 0;
    for (int jump = 0; jump < 6; ++jump) {
        // Even jumps go to 1.5 and odd ones back to 0. The inner half width is 1.2, so the left
        // rim's inner face lands at 0.3, beyond where much of the body was resting.
        pan->transform()->SetPosition({jump % 2 == 0 ? 1.5f : 0.0f, 0, 0});
        w.Run(15);
        for (int i : w.actor->solverIndices()) {
            Vector3 p = pan->transform()->InverseTransformPoint(
                w.solver->ToWorld(w.solver->positions()[static_cast<std::size_t>(i)]));
            // Limits in the pan's own coordinates: the rims' inner faces are at 1.3 - 0.1 = 1.2
            // and the bottom's top is at 0, with 0.01 of slack. There is no upper limit because
            // the pan is open. Particles are counted again after later jumps.
            if (std::fabs(p.x) > 1.2f || std::fabs(p.z) > 1.2f || p.y < -0.01f) ++escaped;
        }
    }
    EXPECT_EQ(escaped, 0);
    EXPECT_TRUE(w.AllFinite());
}

TEST(FluidSolver, SolidSpheresAndCapsulesHoldTheBody) {
    for (int kind = 0; kind < 2; ++kind) {
        FluidWorld w({0, 1.6f, 0}, 1.0f, 0.35f);
        w.Start();
        GameObject* go = w.engine.CreateObject(kind == 0 ? "Ball" : "Log");
        Collider* col;
        if (kind == 0) {
            auto* s = go->AddComponent<SphereCollider>();
            s->radius = 0.6f;
            col = s;
        } else {
            go->transform()->SetEulerAngles({0, 0, 90});
            auto* c = go->AddComponent<CapsuleCollider>();
            c->radius = 0.4f;
            c->height = 3;
            col = c;
        }
        // Tested after each single step, because a round shape lets the body slide off and a check
        // at the end would miss particles that had been inside earlier.
        for (int step = 0; step < 60; ++step) {
            w.Run(1);
            Shape shape = col->WorldShape();
            for (int i : w.actor->solverIndices()) {
                Vector3 n;
                float d = shape.SignedDistance(
                    w.solver->ToWorld(w.solver->positions()[static_cast<std::size_t>(i)]), &n);
                ASSERT_GT(d, 0.0f) << (kind == 0 ? "sphere" : "capsule") << ", step " << step;
            }
        }
        // Proves that the body did meet the collider. Without it the distance checks would also
        // pass for a body that fell past. Contacts are listed before they touch, hence the 0.01
        // limit.
        int touching = 0;
        for (const FluidContact& c : w.solver->contacts())
            touching += c.colliderIndex == col->index() && c.distance < 0.01f;
        EXPECT_GT(touching, 0);
    }
}

TEST(FluidSolver, FrictionSlowsTheSlideDownAGentleSlope) {
    // Returns how far the body's centre moves along x in 60 steps. The 40 steps before that let it
    // land, so the fall and the first impact stay out of the measurement.
    auto slide = [](float friction) {
        FluidWorld w({0, 0.7f, 0}, 1.0f, 0.35f);
        w.Start();
        auto* floor = w.AddBox("Floor", {0, -0.25f, 0}, {30, 0.5f, 30}, {0, 0, 6});
        floor->friction = friction;
        w.Run(40);
        float x0 = w.Centroid().x;
        w.Run(60);
        return std::fabs(w.Centroid().x - x0);
    };
    float slippery = slide(0.0f), grippy = slide(1.0f);
    EXPECT_GT(slippery, 0.1f);
    // The ratio is what tests friction; the check before it makes sure that the frictionless body
    // really slid, so that two bodies at rest can't pass.
    EXPECT_GT(slippery, 1.5f * grippy) << "slippery " << slippery << ", grippy " << grippy;
}

TEST(FluidSolver, ContactDistanceSignAndTriggerVersusSolid) {
    FluidWorld w({0, 1.2f, 0});
    w.Start();
    auto* floor = w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
    auto* trigger = w.AddBox("AddCube", {0, 1.2f, 0}, {0.4f, 0.4f, 0.4f}, {}, true, "AddCube");
    // The trigger sits at the blob's centre, so one step is enough to list contacts with negative
    // distance, before the body has fallen away from it.
    w.Run(1);
    // The trigger sits inside the blob: penetrating contacts, and particles stay inside it.
    int inside = 0;
    for (const FluidContact& c : w.solver->contacts())
        if (c.colliderIndex == trigger->index() && c.distance < 0) ++inside;
    EXPECT_GT(inside, 5);
    // The cube's centre is 0.2 below its faces. A particle deeper than 0.1 shows that nothing was
    // pushed towards the surface.
    EXPECT_LT(DeepestInside(w, trigger), -0.1f) << "a trigger must not push particles out";
    w.Run(200);
    // At rest on the floor: touching contacts close to zero, never deeper than a sliver.
    float minFloor = 1e30f, maxFloor = -1e30f;
    std::set<int> touching;
    for (const FluidContact& c : w.solver->contacts()) {
        if (c.colliderIndex != floor->index()) continue;
        minFloor = std::fmin(minFloor, c.distance);
        maxFloor = std::fmax(maxFloor, c.distance);
        // A set, so that a particle with more than one contact on the floor would still count
        // once.
        if (c.distance < 0.01) touching.insert(c.particle);
    }
    EXPECT_GT(touching.size(), 20u);
    EXPECT_GT(minFloor, -0.01f);
    // Contacts are listed as soon as a particle comes within the margin, which is given in
    // particle spacings. The scale is 1 here, so solver and world distances are equal.
    EXPECT_LT(maxFloor, w.solver->contactMargin * w.solver->particleSpacing + 1e-5f);
    // The registry maps a contact back to the collider's scene object.
    EXPECT_EQ(w.solver->colliderRegistry().GetOwner(floor->index())->gameObject()->name, "Floor");
}

TEST(FluidSolver, ManyCollidersNearTheBodyLeaveTheOthersContactsAsTheyWere) {
    // Up to 32 colliders near the body are tested four particles at a time, more one by one:
    // forty trigger blocks through the body (triggers move no particle) must leave the
    // floor's, the tilted wall's and the ball's contacts the same to the bit.
    auto run = [](int triggers) {
        FluidWorld w({0, 0.5f, 0}, 1.0f, 0.4f);
        w.Start();
        w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
        w.AddBox("Wall", {-0.5f, 0.5f, 0}, {0.2f, 2, 20}, {0, 0, 20});
        GameObject* ball = w.engine.CreateObject("Ball");
        ball->transform()->SetPosition({0.4f, 0.1f, 0.2f});
        ball->AddComponent<SphereCollider>()->radius = 0.2f;
        // The blocks overlap in a row from x = -0.3 to 0.285. With the three solid shapes that
        // makes 43 colliders, past the limit of 32, while the run without triggers stays under it.
        for (int t = 0; t < triggers; ++t)
            w.AddBox("Trigger", {-0.3f + 0.015f * static_cast<float>(t), 0.3f, 0}, {0.1f, 0.1f, 0.1f}, {}, true);
        w.Run(30);
        std::vector<FluidContact> solid;
        int touched = 0;
        for (const FluidContact& c : w.solver->contacts()) {
            // The floor, wall and ball are added first and so hold indices 0 to 2. Adding another
            // collider before them would break this split.
            if (c.colliderIndex < 3)
                solid.push_back(c);
            else
                ++touched;
        }
        return std::pair{solid, touched};
    };
    const auto few = run(0), many = run(40);
    ASSERT_GT(few.first.size(), 20u);
    EXPECT_GT(many.second, 40);  // the triggers do lie in the body
    ASSERT_EQ(many.first.size(), few.first.size());
    for (std::size_t i = 0; i < few.first.size(); ++i) {
        // Compared place by place, so the order of the list must be the same as well as its
        // content.
        const FluidContact &a = few.first[i], &b = many.first[i];
        EXPECT_EQ(a.particle, b.particle) << i;
        EXPECT_EQ(a.colliderIndex, b.colliderIndex) << i;
        // Compared as bits, because == would accept 0 and -0 as equal.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a.distance), std::bit_cast<std::uint32_t>(b.distance)) << i;
        EXPECT_EQ(a.normal, b.normal) << i;
    }
}

TEST(FluidSolver, ResetRestoresTheBlueprintExactlyAtRest) {
    FluidWorld w({0, 1, 0});
    w.Start();
    w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20}, {0, 0, 10});
    w.Run(60);
    w.solver->invMasses()[3] = 0;  // frozen particles come back too
    // Moving the solver just before the reset shows that the blueprint is restored in solver
    // space: the solver's own place in the world must not enter the positions.
    w.solverObject->transform()->SetPosition({5, 4, 3});
    w.actor->ResetParticles();
    const auto& bp = w.actor->blueprint().positions;
    ASSERT_EQ(bp.size(), w.actor->solverIndices().size());
    for (std::size_t k = 0; k < bp.size(); ++k) {
        std::size_t i = static_cast<std::size_t>(w.actor->solverIndices()[k]);
        Vector4 p = w.solver->positions()[i];
        EXPECT_EQ(p.x, bp[k].x);  // the actor sits at the solver's origin: bit-exact
        EXPECT_EQ(p.y, bp[k].y);
        EXPECT_EQ(p.z, bp[k].z);
        EXPECT_EQ(w.solver->velocities()[i].sqrMagnitude(), 0.0f);
        EXPECT_EQ(w.solver->invMasses()[i], 1.0f);
    }
    // Reset again after more steps gives the same state: the hash of particle data matches.
    std::uint64_t h = w.solver->ParticleHash();
    w.Run(10);
    // Shows that the hash notices movement, without which the equality after the second reset
    // would prove nothing.
    EXPECT_NE(w.solver->ParticleHash(), h);
    w.actor->ResetParticles();
    EXPECT_EQ(w.solver->ParticleHash(), h);
}

TEST(FluidSolver, DoublingTheScaleDoublesTheBodyAndItsContactDistances) {
    // Without gravity both bodies see the same problem in solver space; only world sizes differ.
    struct Result {
        std::vector<FluidContact> contacts;
        float worldHeight, worldRadius;
    };
    // Position, scale and block all grow by the same factor. The results are copied out because
    // the world, with its contact list, is destroyed when the lambda returns.
    auto run = [](float scale) {
        FluidWorld w({0, scale, 0}, scale);
        w.solver->gravity = Vector3::zero();
        w.Start();
        // At scale 1 the block is centred at 0.38 and its top is at 0.48, while the ball's lowest
        // point is at 0.4, so the two overlap by 0.08. As a trigger it gives contacts without
        // pushing.
        w.AddBox("Floor", {0, scale * (1 - 0.62f), 0}, Vector3{4, 0.2f, 4} * scale, {}, true);
        w.Run(5);
        Result r{{w.solver->contacts().begin(), w.solver->contacts().end()},
                 (w.MaxY() - w.MinY()) * w.solver->Scale(),
                 w.solver->WorldParticleRadius()};
        return r;
    };
    Result a = run(1), b = run(2);
    EXPECT_FLOAT_EQ(b.worldRadius, 2 * a.worldRadius);
    EXPECT_NEAR(b.worldHeight, 2 * a.worldHeight, 1e-3f);
    ASSERT_EQ(a.contacts.size(), b.contacts.size());
    ASSERT_FALSE(a.contacts.empty());
    for (std::size_t k = 0; k < a.contacts.size(); ++k) {
        EXPECT_EQ(a.contacts[k].particle, b.contacts[k].particle);
        EXPECT_NEAR(b.contacts[k].distance, 2 * a.contacts[k].distance, 1e-4f);
    }
}

TEST(FluidSolver, SameInputsGiveTheSameParticlesBitForBitOnAnyNumberOfThreadsAndVectorWidth) {
    // A body against a wall, a ball and a trigger block, with its contacts; 4,000 particles,
    // so that the passes run in chunks.
    auto run = [](float tilt, int threads, bool wide = true) {
        // Thread count and vector width are shared by the whole process, so both are set before
        // the world is built and put back to one thread and wide vectors before returning.
        WorkerPool::SetSharedSize(threads);
        FluidSolver::AllowWideVectors(wide);
        FluidWorld w({0, 1, 0}, 1.0f, 0.6f, 0.06f);
        w.Start();
        w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20}, {0, 0, tilt});
        w.AddBox("Wall", {-1.2f, 0.5f, 0}, {0.2f, 2, 20}, {0, 0, tilt});
        w.AddBox("Block", {-0.6f, 0.2f, 0}, {0.5f, 0.5f, 0.5f}, {}, true);
        GameObject* ball = w.engine.CreateObject("Ball");
        ball->transform()->SetPosition({0.5f, 0.2f, 0.3f});
        ball->AddComponent<SphereCollider>()->radius = 0.3f;
        std::uint64_t contacts = 0;
        w.solver->AddCollisionListener(nullptr, [&](FluidSolver*, const FluidCollisionEvent& e) {
            for (const FluidContact& c : e.contacts)
                contacts = contacts * 31 + static_cast<std::uint64_t>(c.particle) * 7 +
                           static_cast<std::uint64_t>(c.colliderIndex);
        });
        w.Run(100);
        WorkerPool::SetSharedSize(1);
        FluidSolver::AllowWideVectors(true);
        return std::pair{w.solver->ParticleHash(), contacts};
    };
    // The single-threaded run is the reference. It is repeated first, which separates plain
    // repeatability from effects of threading. A contact value of 0 would mean that no contact was
    // ever compared.
    auto first = run(12, 1);
    EXPECT_NE(first.second, 0u);
    EXPECT_EQ(run(12, 1), first);
    // Uneven counts such as 3 and 5 move the chunk borders to different particles than 2 does.
    for (int threads : {2, 3, 5}) EXPECT_EQ(run(12, threads), first) << threads << " threads";
    // The four-wide pair kernel where the eight-wide one ran (AVX2 processors).
    EXPECT_EQ(run(12, 1, false), first) << (FluidSolver::WideVectors() ? "eight-wide" : "four-wide") << " kernel";
    // A hundredth of a degree more tilt must change the hash, or the equalities before it would be
    // worthless.
    EXPECT_NE(run(12.01f, 1).first, first.first);  // and the hash does see a small change
}

TEST(FluidSolver, InactiveParticlesAheadOfABodyLeaveItTheSameOnAnyNumberOfThreads) {
    // The first actor's particles switched off come first in solver order, so every chunk of
    // the gather must count where its slots begin; the contacts name solver indices.
    auto run = [](int threads) {
        WorkerPool::SetSharedSize(threads);
        FluidWorld w({0, 1, 0}, 1.0f, 0.4f);
        GameObject* body = w.engine.CreateObject("Body", w.solverObject->transform());
        body->transform()->SetLocalPosition({1.5f, 0, 0});
        auto* actor = body->AddComponent<FluidActor>();
        actor->blobSize = {0.6f, 0.6f, 0.6f};
        w.Start();
        w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20}, {0, 0, 10});
        w.Run(5);
        // Switched off after a few steps with both bodies active, so the solver has to drop
        // particles it was already simulating.
        w.actorObject->SetActive(false);
        std::vector<int> touching;
        // Added after the first body went off, so the recorded contacts come from the second body
        // alone.
        w.solver->AddCollisionListener(nullptr, [&](FluidSolver*, const FluidCollisionEvent& e) {
            for (const FluidContact& c : e.contacts) touching.push_back(c.particle);
        });
        w.Run(40);
        WorkerPool::SetSharedSize(1);
        const int first = actor->solverIndices().front();
        // Indices below the second body's first one belong to the inactive body. A pass that
        // reported compacted slots instead of solver indices would show up here as smaller
        // numbers.
        EXPECT_TRUE(std::all_of(touching.begin(), touching.end(), [&](int p) { return p >= first; }))
            << threads << " threads";
        return std::pair{w.solver->ParticleHash(), touching};
    };
    const auto one = run(1);
    // With no contacts recorded, the index check would hold for an empty list, so this makes sure
    // there were some.
    ASSERT_FALSE(one.second.empty());
    for (int threads : {2, 3}) EXPECT_EQ(run(threads), one) << threads << " threads";
}

TEST(FluidSolver, NoParticleLostOrBrokenOverTenThousandSteps) {
    FluidWorld w({0, 1, 0}, 1.0f, 0.3f);
    w.Start();
    // A closed tray that keeps tipping to ±15° on both axes.
    GameObject* tray = w.engine.CreateObject("Tray");
    auto addPart = [&](Vector3 pos, Vector3 size) {
        GameObject* go = w.engine.CreateObject("Part", tray->transform());
        go->transform()->SetLocalPosition(pos);
        go->AddComponent<BoxCollider>()->size = size;
    };
    // The inside of the tray runs from -2 to 2 in x and z and from 0 to 2.5 in y. The last part is
    // the lid, which closes it from above.
    addPart({0, -0.25f, 0}, {4, 0.5f, 4});
    addPart({2.1f, 1, 0}, {0.2f, 3, 4});
    addPart({-2.1f, 1, 0}, {0.2f, 3, 4});
    addPart({0, 1, 2.1f}, {4, 3, 0.2f});
    addPart({0, 1, -2.1f}, {4, 3, 0.2f});
    addPart({0, 2.6f, 0}, {4.4f, 0.2f, 4.4f});
    const int count = w.actor->particleCount();
    for (int step = 0; step < 10000; ++step) {
        float t = 0.02f * static_cast<float>(step);
        // The two axes swing at different rates, with periods of about 9 and 5.7 seconds, so the
        // 200 seconds of the run go through many combinations of tilt.
        tray->transform()->SetEulerAngles({15 * std::sin(0.7f * t), 0, 15 * std::sin(1.1f * t)});
        w.Run(1);
    }
    ASSERT_EQ(w.actor->particleCount(), count);
    EXPECT_TRUE(w.AllFinite());
    for (int i : w.actor->solverIndices()) {
        Vector3 p = tray->transform()->InverseTransformPoint(
            w.solver->ToWorld(w.solver->positions()[static_cast<std::size_t>(i)]));
        // Measured in the tray's own coordinates, so the tilt drops out. The limits are the inner
        // faces with 0.05 of slack.
        EXPECT_TRUE(std::fabs(p.x) < 2.05f && std::fabs(p.z) < 2.05f && p.y > -0.05f && p.y < 2.55f)
            << "particle " << i << " left the tray at " << p;
    }
}

TEST(FluidSolver, LoneParticlesThrownAlikeMoveAlikeInBatchesOfFourAndOneByOne) {
    // Six one-particle bodies apart, thrown at a speed over the cap: the per-particle passes
    // take four particles at a time and the rest one by one, and every one must move the same.
    // They start 4 … 6.5 along x, where floats are spaced alike, so each move rounds alike.
    FluidWorld w({0, 1, 0}, 1.0f, 0.01f);
    w.actorObject->transform()->SetLocalPosition({4, 0, 0});
    std::vector<FluidActor*> actors{w.actor};
    for (int a = 1; a < 6; ++a) {
        GameObject* go = w.engine.CreateObject("Drop", w.solverObject->transform());
        go->transform()->SetLocalPosition({4 + 0.5f * static_cast<float>(a), 0, 0});
        actors.push_back(go->AddComponent<FluidActor>());
        actors.back()->blobSize = {0.01f, 0.01f, 0.01f};
    }
    w.Start();
    w.Run(1);
    std::vector<Vector4> start;
    for (FluidActor* a : actors) {
        ASSERT_EQ(a->particleCount(), 1);
        const auto i = static_cast<std::size_t>(a->solverIndices()[0]);
        // The thrown speed is about 76 units per second, the root of 1600 + 3600 + 625.
        w.solver->velocities()[i] = {40, -60, 25, 0};
        start.push_back(w.solver->positions()[i]);
    }
    w.Run(2);
    // A lower bound for the distance allowed per substep: the real limit uses the larger kernel
    // radius h, so a capped particle must still travel further than this.
    const float cap = w.solver->maxDisplacement * w.solver->particleSpacing;  // of h per substep, h > spacing
    Vector3 first;
    for (std::size_t a = 0; a < actors.size(); ++a) {
        const auto i = static_cast<std::size_t>(actors[a]->solverIndices()[0]);
        const Vector3 moved = Vector3(w.solver->positions()[i]) - Vector3(start[a]);
        if (a == 0) {
            first = moved;
            EXPECT_GT(moved.magnitude(), cap) << "the throw carries it";
            // Uncapped, the x part alone would cover 40 · 0.04 = 1.6 in the two steps.
            EXPECT_LT(moved.magnitude(), 40.0f * 0.04f) << "the speed cap holds it back";
            continue;
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(moved[c]), std::bit_cast<std::uint32_t>(first[c])) << a << " " << c;
    }
}

TEST(FluidSolver, ABrokenVelocityStopsItsParticleAndSpreadsToNoOther) {
    FluidWorld w({0, 1, 0});
    w.Start();
    w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
    w.Run(5);
    const float inf = std::numeric_limits<float>::infinity();
    const std::size_t n = w.solver->velocities().size();
    // The picks cover the first batch, the middle and the very end, where particles may be handled
    // singly. Odd indices get infinity in x and even ones NaN, so both kinds of broken value
    // occur, along with an infinite z.
    for (std::size_t i : {std::size_t{0}, std::size_t{5}, n / 2, n - 2, n - 1})
        w.solver->velocities()[i] = {i % 2 ? inf : std::nanf(""), 0, -inf, 0};
    w.Run(10);
    // Goes over the whole solver, not just the broken ones: NaN reaching a neighbour through the
    // density sums would show here.
    for (std::size_t i = 0; i < n; ++i) {
        const Vector4 p = w.solver->positions()[i], v = w.solver->velocities()[i];
        ASSERT_TRUE(std::isfinite(p.x + p.y + p.z) && std::isfinite(v.x + v.y + v.z)) << i;
    }
    EXPECT_GT(w.MinY(), -1.0f);  // and nothing went through the floor (its top at −1 here)
}

TEST(FluidSolver, PinnedAndInactiveParticlesStayPut) {
    FluidWorld w({0, 1, 0});
    w.Start();
    w.Run(1);
    // An inverse mass of 0 stands for infinite mass. There is no floor in this world, so the rest
    // of the body falls while this particle must keep its exact position.
    w.solver->invMasses()[0] = 0;
    Vector4 pinned = w.solver->positions()[0];
    w.Run(20);
    EXPECT_EQ(w.solver->positions()[0], pinned);
    // Switching the actor off freezes its particles: the hash stays the same over 20 steps and the
    // contact list becomes empty. Switching it on again lets the state change.
    w.actorObject->SetActive(false);
    std::uint64_t h = w.solver->ParticleHash();
    w.Run(20);
    EXPECT_EQ(w.solver->ParticleHash(), h);
    EXPECT_TRUE(w.solver->contacts().empty());
    w.actorObject->SetActive(true);
    w.Run(1);
    EXPECT_NE(w.solver->ParticleHash(), h);
}

TEST(FluidSolver, TwoActorsShareASolverWithoutTouchingEachOther) {
    FluidWorld w({0, 1, 0}, 1.0f, 0.3f);
    GameObject* second = w.engine.CreateObject("Second", w.solverObject->transform());
    second->transform()->SetLocalPosition({3, 0, 0});
    auto* other = second->AddComponent<FluidActor>();
    other->blobShape = "box";
    other->blobSize = {0.4f, 0.4f, 0.4f};
    w.Start();
    w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
    ASSERT_TRUE(other->isLoaded());
    EXPECT_EQ(other->particleCount(), 4 * 4 * 4);  // 0.4 / 0.095 → 4 cells per side
    // Actors get adjoining index ranges in the solver, the second starting right after the first.
    EXPECT_EQ(other->solverIndices().front(), w.actor->solverIndices().back() + 1);
    w.Run(100);
    // Each body settles where it fell, as its own piece.
    EXPECT_LT(std::fabs(w.Centroid().x), 0.3f);
    for (int i : other->solverIndices())
        EXPECT_NEAR(w.solver->positions()[static_cast<std::size_t>(i)].x, 3.0f, 0.6f);
    // Resetting one leaves the other as it was.
    std::vector<Vector4> before(w.solver->positions().begin(), w.solver->positions().end());
    other->ResetParticles();
    for (int i : w.actor->solverIndices())
        EXPECT_EQ(w.solver->positions()[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]);
    // A reset places the blueprint at the actor's offset from the solver, here 3 along x.
    EXPECT_EQ(Vector3(w.solver->positions()[static_cast<std::size_t>(other->solverIndices()[0])]),
              Vector3(3, 0, 0) + other->blueprint().positions[0]);
}

TEST(FluidSolver, ListenersHearEveryStepOnlyWhileTheirOwnerLives) {
    FluidWorld w({0, 1, 0}, 1.0f, 0.3f);
    w.Start();
    GameObject* owner = w.engine.CreateObject("Dispatcher");
    // The collider serves merely as a component whose life the listener is tied to.
    Component* ownerComponent = owner->AddComponent<BoxCollider>();
    int calls = 0, failing = 0;
    w.solver->AddCollisionListener(ownerComponent, [&](FluidSolver* sender, const FluidCollisionEvent&) {
        EXPECT_EQ(sender, w.solver);
        ++calls;
    });
    // With a null owner the listener isn't tied to an object and is taken off by its id instead.
    // Its exception is logged once per step, and it is still called in the next step.
    int id = w.solver->AddCollisionListener(nullptr, [&](FluidSolver*, const FluidCollisionEvent&) {
        ++failing;
        throw std::runtime_error("listener failed");
    });
    LogCapture log;
    w.Run(3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(failing, 3);
    EXPECT_EQ(log.Errors().size(), 3u);
    w.solver->RemoveCollisionListener(id);
    Destroy(owner);
    w.Run(1);  // the owner goes at the end of this frame, after its step's report
    EXPECT_EQ(calls, 4);
    w.Run(3);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(failing, 3);
}

TEST(FluidSolver, SteadyStepAllocatesNothing) {
    FluidWorld w({0, 1, 0}, 1.0f, 0.6f, 0.06f);  // 4,000 particles: the threaded passes run in chunks
    w.Start();
    w.AddBox("Floor", {0, -0.25f, 0}, {20, 0.5f, 20}, {0, 0, 8});
    for (int i = 0; i < 10; ++i)
        w.AddBox("Block", {-0.5f * static_cast<float>(i), 0.3f, 0}, {0.4f, 0.4f, 0.4f}, {}, true);
    std::size_t seen = 0;
    w.solver->AddCollisionListener(
        nullptr, [&](FluidSolver*, const FluidCollisionEvent& e) { seen += e.contacts.size(); });
    for (int threads : {1, 3}) {
        // The shared pool is resized before the warm-up, so whatever the new size needs is in
        // place before counting starts.
        WorkerPool::SetSharedSize(threads);
        w.Run(60);  // buffers grow to their working size
        pourpaw::testing::AllocationCounter count;
        // Steps the solver directly instead of through the frame loop, so allocations made
        // elsewhere in a frame don't enter the count.
        for (int i = 0; i < 20; ++i) w.solver->Step(0.02f);
        // Counts on the worker threads too, since with three threads part of the step runs there.
        EXPECT_EQ(count.AllocationsOnAnyThread(), 0u) << threads << " threads";
        EXPECT_GT(seen, 0u);
    }
    WorkerPool::SetSharedSize(1);
}

TEST(FluidSolver, BadSettingsAreReportedNotSimulated) {
    {
        FluidWorld w({0, 1, 0});
        // An unknown shape gives one error that names it and leaves the actor unloaded. The two
        // steps that follow show that a solver without particles can still run.
        w.actor->blobShape = "teapot";
        LogCapture log;
        w.Start();
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("teapot"), std::string::npos);
        EXPECT_FALSE(w.actor->isLoaded());
        w.Run(2);
    }
    {
        FluidWorld w({0, 1, 0}, 1.0f, 0.3f);
        w.solver->iterations = 0;
        LogCapture log;
        w.Start();
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("iterations"), std::string::npos);
        // Taken after the error, so the equality further down shows that the steps moved nothing.
        std::uint64_t h = w.solver->ParticleHash();
        w.Run(3);
        EXPECT_EQ(w.solver->ParticleHash(), h) << "an unusable solver stays idle";
        EXPECT_EQ(log.Errors().size(), 1u) << "reported once, not every step";
    }
    {
        // A spacing this wide overflowed the kernel to zero density and NaN positions.
        FluidWorld w({0, 1, 0}, 1.0f, 0.6f, 13095.0f);
        LogCapture log;
        w.Start();
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("particleSpacing must be 0.001 … 100"), std::string::npos) << log.Errors()[0];
        w.Run(3);
        EXPECT_TRUE(w.AllFinite());
    }
    {
        FluidWorld w({0, 1, 0}, 1.0f, 0.3f);
        w.Start();
        // The scale is broken after a good start, so this error must come from the step itself and
        // not from the checks made when the solver is switched on.
        w.solverObject->transform()->SetLocalScale({0, 0, 0});
        LogCapture log;
        w.Run(1);
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("scale"), std::string::npos);
        EXPECT_TRUE(w.AllFinite());
    }
}

}  // namespace
