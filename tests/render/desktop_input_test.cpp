// Built with the window back end only.
#ifdef POURPAW_HAS_WINDOW
#include "app/gl/desktop_input.h"

#include <gtest/gtest.h>

namespace {

using engine::InputState;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using pourpaw::gl::DesktopInput;
using pourpaw::gl::RawPointer;

TEST(DesktopInput, MouseIsThePrimaryTouchThroughEveryPhase) {
    DesktopInput d;
    InputState in;
    struct Step {
        bool held;
        Vector2 pos;
        int touches;
        TouchPhase phase;
        bool down, up;
    };
    const Step steps[] = {
        {false, {5, 5}, 0, TouchPhase::Began, false, false},
        {true, {10, 20}, 1, TouchPhase::Began, true, false},
        {true, {10, 20}, 1, TouchPhase::Stationary, false, false},
        {true, {30, 25}, 1, TouchPhase::Moved, false, false},
        {false, {31, 25}, 1, TouchPhase::Ended, false, true},
        {false, {31, 25}, 0, TouchPhase::Began, false, false},
    };
    Vector2 last;
    for (const Step& s : steps) {
        d.UpdatePointer(in, RawPointer{s.held, s.pos});
        ASSERT_EQ(static_cast<int>(in.touches.size()), s.touches);
        EXPECT_EQ(in.mouseDown[0], s.down);
        EXPECT_EQ(in.mouseUp[0], s.up);
        EXPECT_EQ(in.mouseHeld[0], s.held);
        EXPECT_EQ(in.mousePosition, s.pos);
        if (s.touches) {
            EXPECT_EQ(in.touches[0].phase, s.phase);
            EXPECT_EQ(in.touches[0].position, s.pos);
            EXPECT_EQ(in.touches[0].fingerId, 0);
            if (s.phase != TouchPhase::Began) {
                EXPECT_EQ(in.touches[0].deltaPosition, s.pos - last);
            }
        }
        last = s.pos;
    }
}

TEST(DesktopInput, TiltFollowsTheKeysAndLevelsWhenReleased) {
    DesktopInput d;
    InputState in;
    d.UpdateTilt(in, 0, 0, 1.0f / 60);
    EXPECT_EQ(in.gravity, Vector3(0, 0, -1));  // lying flat, face up
    for (int i = 0; i < 240; ++i) d.UpdateTilt(in, 1, 1, 1.0f / 60);
    EXPECT_NEAR(in.gravity.x, DesktopInput::kMaxTilt, 1e-3f);  // right: gravity towards +x
    EXPECT_NEAR(in.gravity.y, DesktopInput::kMaxTilt, 1e-3f);  // up: gravity towards +y
    EXPECT_NEAR(in.gravity.magnitude(), 1, 1e-5f);
    EXPECT_LT(in.gravity.z, 0);
    // It turns gradually, not in one frame.
    d.UpdateTilt(in, -1, 0, 1.0f / 60);
    EXPECT_GT(in.gravity.x, 0);
    for (int i = 0; i < 240; ++i) d.UpdateTilt(in, 0, 0, 1.0f / 60);
    EXPECT_EQ(in.gravity, Vector3(0, 0, -1));
    // Out-of-range sticks are held to full tilt.
    for (int i = 0; i < 240; ++i) d.UpdateTilt(in, -7, 0, 1.0f / 60);
    EXPECT_NEAR(in.gravity.x, -DesktopInput::kMaxTilt, 1e-3f);
}

}  // namespace
#endif  // POURPAW_HAS_WINDOW
