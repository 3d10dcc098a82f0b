/*
 * Checks the camera's mapping between world and screen points, and which camera counts as the main
 * one. Each test loads a small scene from JSON text, fetches the camera by its path and passes the
 * screen size in explicitly, so no window is needed. Screen points have x and y in pixels, with y
 * growing upwards, and carry the depth along the view direction in z.
 */
#include "platform/render/camera.h"

#include <gtest/gtest.h>

#include "support/test_world.h"

namespace {

using engine::Camera;
using engine::Vector3;

TEST(Camera, ProjectsThroughItsVerticalFieldOfView) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [
        {"name": "Cam", "position": [1, 2, -10], "components": {"Camera": {"fieldOfView": 60}}}]})");
    Camera* cam = w.Get<Camera>("/Cam");
    // Straight ahead: the centre of the screen, at its distance.
    Vector3 c = cam->WorldToScreenPoint({1, 2, 0}, 400, 800);
    // The point lies on the view axis, so it lands at half of 400 by 800. Its depth is 10, from
    // the camera's z of -10 to 0.
    EXPECT_NEAR(c.x, 200, 1e-3);
    EXPECT_NEAR(c.y, 400, 1e-3);
    EXPECT_NEAR(c.z, 10, 1e-4);
    // Half the vertical field of view up: the top edge; to the right: x grows (left-handed).
    float up = std::tan(30.0f * engine::Mathf::Deg2Rad) * 10;
    // Half of 60 degrees at distance 10 reaches tan(30°) * 10, about 5.77 units up, which is the
    // top edge at y = 800.
    EXPECT_NEAR(cam->WorldToScreenPoint({1, 2 + up, 0}, 400, 800).y, 800, 1e-2);
    EXPECT_GT(cam->WorldToScreenPoint({2, 2, 0}, 400, 800).x, 200);
    // A wider field of view shows the same point nearer the centre.
    cam->fieldOfView = 70;
    // At 70 degrees the half height is about 7.0, so the same point lands near 400 + 400 * 5.77 /
    // 7.0, about 730.
    EXPECT_LT(cam->WorldToScreenPoint({1, 2 + up, 0}, 400, 800).y, 790);
    // Behind the camera: negative depth.
    EXPECT_LT(cam->WorldToScreenPoint({1, 2, -20}, 400, 800).z, 0);
}

// The depth in the z of the screen point is what makes the way back unique: without it a pixel
// stands for a whole ray. The camera is moved, pitched and turned, so errors in the order of the
// rotations would show.
TEST(Camera, ScreenToWorldPointUndoesWorldToScreenPoint) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [
        {"name": "Cam", "position": [3, -4, 2], "rotation": [52, 353, 0], "components": {"Camera": {"fieldOfView": 65}}}]})");
    Camera* cam = w.Get<Camera>("/Cam");
    const Vector3 points[] = {{3, -10, 12}, {-2, -8, 9}, {6, -1, 20}};
    for (Vector3 p : points) {
        Vector3 s = cam->WorldToScreenPoint(p, 450, 800);
        Vector3 back = cam->ScreenToWorldPoint(s, 450, 800);
        EXPECT_NEAR((back - p).magnitude(), 0, 1e-3f) << p;
    }
}

TEST(Camera, PitchDownLooksDownAndParentScaleDoesNotSquashTheView) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [
        {"name": "Rig", "scale": [3, 1, 2], "children": [
            {"name": "Cam", "rotation": [90, 0, 0], "components": {"Camera": {}}}]}]})");
    Camera* cam = w.Get<Camera>("/Rig/Cam");
    // A pitch of 90 degrees turns the view from +z to -y, so a point 5 below is straight ahead.
    // Its depth stays 5 despite the rig's uneven scale, since the view takes no scale from the
    // parents.
    Vector3 below = cam->WorldToScreenPoint({0, -5, 0}, 100, 100);
    EXPECT_NEAR(below.x, 50, 1e-3);
    EXPECT_NEAR(below.y, 50, 1e-3);
    EXPECT_NEAR(below.z, 5, 1e-4);
}

TEST(Camera, MainIsTheTaggedActiveCameraElseTheFirstActive) {
    pourpaw::test::TestWorld w;
    w.LoadText(R"({"objects": [
        {"name": "Other", "components": {"Camera": {}}},
        {"name": "Main", "tag": "MainCamera", "components": {"Camera": {}}},
        {"name": "Hidden", "tag": "MainCamera", "active": false, "components": {"Camera": {}}}]})");
    // Other comes first in the scene but has no tag, and Hidden has the tag but is inactive, so
    // neither wins.
    EXPECT_EQ(Camera::main(), w.Get<Camera>("/Main"));
    w.Find("/Main")->SetActive(false);
    // With both tagged cameras inactive, the first active one steps in.
    EXPECT_EQ(Camera::main(), w.Get<Camera>("/Other"));
    w.Get<Camera>("/Other")->SetEnabled(false);
    // A disabled component rules a camera out just as an inactive object does, and with none left
    // the result is null.
    EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
