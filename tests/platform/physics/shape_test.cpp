/*
 * Verifies the collision shapes as plain geometry first, then the colliders that derive them from
 * game objects, then the registry that numbers the colliders. The geometry part uses hand-computed
 * distances and normals for boxes, spheres and capsules, negative inside the shape. The collider
 * part sets scale and rotation on an object and reads back the world shape. The registry part
 * follows an index through destroying and disabling.
 */
#include "platform/physics/shape.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/collider_registry.h"
#include "platform/physics/sphere_collider.h"

namespace {

using namespace engine;

// The expected distance is measured to the surface and is negative inside; the normal points out
// of the shape in both cases.
struct DistanceCase {
    const char* name;
    Shape shape;
    Vector3 point;
    float distance;
    Vector3 normal;
};

// Takes half extents, so {1, 0.5, 1} is a box 2 wide, 1 high and 2 deep.
Shape Box(Vector3 half, Vector3 pos = {}, Vector3 euler = {}) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.halfExtents = half;
    s.pose = {pos, Quaternion::Euler(euler)};
    return s;
}
Shape Sphere(float r, Vector3 pos = {}) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.radius = r;
    s.pose = {pos, Quaternion::identity()};
    return s;
}
// halfHeight covers only the straight part along y and the caps add r beyond it: with r = 0.5 and
// halfHeight = 1 the tip is at y = 1.5.
Shape Capsule(float r, float halfHeight, Vector3 euler = {}) {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.radius = r;
    s.halfHeight = halfHeight;
    s.pose = {{}, Quaternion::Euler(euler)};
    return s;
}

TEST(ShapeDistance, ExactSignedDistanceAndNormal) {
    // Beyond the corner of the unit box, (2, 2, 1) is 1 away in x and in y but level in z, hence
    // the square root of 2 and a diagonal normal. The tilted box has its half extent of 2 along y,
    // so a point at 2.5 is 0.5 away.
    const DistanceCase cases[] = {
        {"above a box face", Box({1, 0.5f, 1}), {0.2f, 1.5f, 0}, 1.0f, {0, 1, 0}},
        {"inside a box, nearest face +y", Box({1, 0.5f, 1}), {0, 0.4f, 0}, -0.1f, {0, 1, 0}},
        {"inside a box, nearest face -x", Box({1, 0.5f, 1}), {-0.95f, 0, 0}, -0.05f, {-1, 0, 0}},
        {"beyond a box corner", Box({1, 1, 1}), {2, 2, 1}, std::sqrt(2.0f), {0.70710678f, 0.70710678f, 0}},
        {"a box tilted 90 degrees about z",
         Box({2, 0.5f, 1}, {0, 0, 0}, {0, 0, 90}),
         {0, 2.5f, 0},
         0.5f,
         {0, 1, 0}},
        {"a moved box", Box({0.5f, 0.5f, 0.5f}, {10, 0, 0}), {10, 0, -1}, 0.5f, {0, 0, -1}},
        {"outside a sphere", Sphere(0.5f, {1, 0, 0}), {1, 2, 0}, 1.5f, {0, 1, 0}},
        {"inside a sphere", Sphere(0.5f), {0, 0, -0.2f}, -0.3f, {0, 0, -1}},
        {"beside a capsule's cylinder", Capsule(0.5f, 1), {2, 0.5f, 0}, 1.5f, {1, 0, 0}},
        {"above a capsule's cap", Capsule(0.5f, 1), {0, 3, 0}, 1.5f, {0, 1, 0}},
        {"a capsule lying along x", Capsule(0.5f, 1, {0, 0, 90}), {3, 0, 0}, 1.5f, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        Vector3 n;
        float d = c.shape.SignedDistance(c.point, &n);
        EXPECT_NEAR(d, c.distance, 1e-5f) << c.name;
        EXPECT_NEAR(n.x, c.normal.x, 1e-5f) << c.name;
        EXPECT_NEAR(n.y, c.normal.y, 1e-5f) << c.name;
        EXPECT_NEAR(n.z, c.normal.z, 1e-5f) << c.name;
        // The distance alone is the same float as the one made with the normal.
        const Vector3 local = c.shape.ToLocal(c.point);
        // Comparing the bits demands the identical float, where ordinary equality would let +0 and
        // -0 pass as the same.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(c.shape.DistanceLocal(local)),
                  std::bit_cast<std::uint32_t>(c.shape.SignedDistanceLocal(local, &n)))
            << c.name;
    }
}

TEST(ShapeDistance, BoundsContainTheRotatedShape) {
    Shape s = Box({2, 0.25f, 1}, {1, 2, 3}, {0, 30, 15});
    Vector3 lo, hi;
    s.Bounds(&lo, &hi);
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the sign on each axis, so the loop visits all eight corners;
        // i = 5 gives (2, -0.25, 1).
        Vector3 corner{(i & 1) ? 2.0f : -2.0f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? 1.0f : -1.0f};
        Vector3 w = s.FromLocal(corner);
        for (int a = 0; a < 3; ++a) {
            // Rotating the corner and computing the bounds may round differently, so a corner can
            // stick out by a hair.
            EXPECT_GE(w[a], lo[a] - 1e-5f);
            EXPECT_LE(w[a], hi[a] + 1e-5f);
        }
    }
}

TEST(Colliders, FollowTheirObjectsTransformAndScale) {
    Engine engine;
    GameObject* parent = engine.CreateObject("Floor");
    parent->transform()->SetPosition({0, 1, 0});
    parent->transform()->SetLocalScale({2, 1, 3});
    auto* box = parent->AddComponent<BoxCollider>();
    box->size = {1, 0.5f, 1};
    box->center = {0.5f, 0, 0};
    Shape s = box->WorldShape();
    // The centre offset is scaled too: 0.5 × 2 = 1 along x, added to the object's position (0, 1,
    // 0).
    EXPECT_EQ(s.pose.position, Vector3(1, 1, 0));
    // Each half extent is size × scale / 2, so z gives 1 × 3 / 2 = 1.5.
    EXPECT_EQ(s.halfExtents, Vector3(1, 0.25f, 1.5f));
    parent->transform()->SetEulerAngles({0, 0, 90});
    // Turning 90 degrees about z moves the scaled offset from +x to +y, so the centre goes to (0,
    // 1 + 1, 0).
    EXPECT_EQ(box->WorldShape().pose.position, Vector3(0, 2, 0));  // the centre offset turns with it

    GameObject* ball = engine.CreateObject("Ball");
    ball->transform()->SetLocalScale({1, 4, 2});
    auto* sphere = ball->AddComponent<SphereCollider>();
    // A sphere stays round under uneven scale: the default radius is multiplied by 4, the largest
    // of 1, 4 and 2.
    EXPECT_FLOAT_EQ(sphere->WorldShape().radius, 2.0f);  // the largest axis
    auto* capsule = ball->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 2;  // along y, scaled 4: 8 long, radius 0.5 × 2
    Shape cs = capsule->WorldShape();
    // The radius follows the larger of the two axes across the capsule, x = 1 and z = 2, and
    // ignores the 4 along y.
    EXPECT_FLOAT_EQ(cs.radius, 1.0f);
    // The height of 2 becomes 8; half of that, less the cap radius of 1, leaves 3 for the straight
    // part.
    EXPECT_FLOAT_EQ(cs.halfHeight, 3.0f);
}

TEST(ColliderRegistry, MapsIndicesToCollidersOwnersAndTags) {
    Engine engine;
    GameObject* a = engine.CreateObject("Block");
    a->tag = "AddCube";
    auto* ca = a->AddComponent<BoxCollider>();
    GameObject* b = engine.CreateObject("Ball");
    auto* cb = b->AddComponent<SphereCollider>();
    ColliderRegistry& reg = ColliderRegistry::Current();
    ASSERT_GE(ca->index(), 0);
    ASSERT_NE(ca->index(), cb->index());
    EXPECT_EQ(reg.GetCollider(ca->index()), ca);
    EXPECT_EQ(reg.GetOwner(ca->index())->gameObject()->tag, "AddCube");
    // An index outside the range, below zero or past the end, gives null, so callers can look up a
    // stale or unset index and test the result.
    EXPECT_EQ(reg.GetCollider(-1), nullptr);
    EXPECT_EQ(reg.GetOwner(reg.Count() + 5), nullptr);

    // Read before the object is destroyed, since the collider pointer must not be used afterwards.
    int indexB = cb->index();
    Destroy(b);
    // The frame lets the destruction finish; its zero length moves no time forward.
    engine.Frame(0.0f);
    EXPECT_EQ(reg.GetCollider(indexB), nullptr);
    EXPECT_EQ(reg.GetCollider(ca->index()), ca);  // others keep their index

    ca->SetEnabled(false);
    EXPECT_FALSE(ca->IsLive());
    // Only destruction clears an index. Code that looks up a collider has to ask IsLive as well if
    // disabled ones should not count.
    EXPECT_EQ(reg.GetCollider(ca->index()), ca);  // switched off, still registered
}

}  // namespace
