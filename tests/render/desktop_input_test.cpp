// Built with the window back end only.
#ifdef POURPAW_HAS_WINDOW
#include "app/gl/desktop_input.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using engine::InputState;
using engine::TouchPhase;
using engine::Vector2;
using engine::Vector3;
using pourpaw::gl::DesktopInput;
using pourpaw::gl::RawPointer;

// Plays one press from hover to release, with the same DesktopInput and InputState throughout,
// because each phase depends on the frame before.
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
    // One row per frame. The phase in rows with 0 touches is a filler and is not compared. The
    // touch stays for one frame after the button is let go, to report Ended, and is gone in the
    // next.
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
        // Stops the test on a mismatch, as touches[0] is read below.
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
                // The movement is measured from the previous frame: (30, 25) after (10, 20) gives
                // (20, 5), and the releasing frame still reports its (1, 0). A touch that has just
                // begun has no earlier position, so its delta is left unchecked.
                EXPECT_EQ(in.touches[0].deltaPosition, s.pos - last);
            }
        }
        last = s.pos;
    }
}

// Clicks pressed and released between two frames (a quick tap, or a tool's instant clicks)
// still reach the game: each one Began in a frame and Ended in the next.
TEST(DesktopInput, ClicksBetweenTwoFramesBecomeOneFrameTouches) {
    // Here held is the button's state when the frame is sampled, and presses counts how often it
    // went down since the last one. A quick click therefore shows as held false with presses 1.
    struct Frame {
        bool held;
        int presses;
        int touches;
        TouchPhase phase;
    };
    // A quick tap takes two frames, so further presses have to queue. With a click in each of
    // frames 0 to 2, the second begins in frame 2 and the third in frame 4, ending in frame 5. A
    // press held after a quick tap likewise begins only once the tap has ended.
    const std::pair<const char*, std::vector<Frame>> cases[] = {
        {"one quick click", {{false, 1, 1, TouchPhase::Began}, {false, 0, 1, TouchPhase::Ended}, {false, 0, 0, {}}}},
        {"three at once queue",
         {{false, 3, 1, TouchPhase::Began}, {false, 0, 1, TouchPhase::Ended}, {false, 0, 1, TouchPhase::Began},
          {false, 0, 1, TouchPhase::Ended}, {false, 0, 1, TouchPhase::Began}, {false, 0, 1, TouchPhase::Ended},
          {false, 0, 0, {}}}},
        {"a click each frame",
         {{false, 1, 1, TouchPhase::Began}, {false, 1, 1, TouchPhase::Ended}, {false, 1, 1, TouchPhase::Began},
          {false, 0, 1, TouchPhase::Ended}, {false, 0, 1, TouchPhase::Began}, {false, 0, 1, TouchPhase::Ended}}},
        {"a press still held is no quick tap",
         {{true, 1, 1, TouchPhase::Began}, {true, 0, 1, TouchPhase::Stationary}, {false, 0, 1, TouchPhase::Ended},
          {false, 0, 0, {}}}},
        {"held right after a quick tap",
         {{false, 1, 1, TouchPhase::Began}, {true, 1, 1, TouchPhase::Ended}, {true, 0, 1, TouchPhase::Began},
          {false, 0, 1, TouchPhase::Ended}, {false, 0, 0, {}}}},
    };
    for (const auto& [name, frames] : cases) {
        SCOPED_TRACE(name);
        // A new instance for each case, since queued clicks carry over from one call to the next.
        DesktopInput d;
        InputState in;
        int began = 0, ended = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            const Frame& f = frames[i];
            // The position never changes, so a held touch reports Stationary and not Moved.
            d.UpdatePointer(in, RawPointer{f.held, {40, 50}, f.presses});
            ASSERT_EQ(static_cast<int>(in.touches.size()), f.touches) << "frame " << i;
            if (f.touches) {
                EXPECT_EQ(in.touches[0].phase, f.phase) << "frame " << i;
            }
            began += in.mouseDown[0];
            ended += in.mouseUp[0];
        }
        // Each case ends with the queue used up and the button released, so every press must have
        // had its release. A lost or doubled event would upset the balance.
        EXPECT_EQ(began, ended);
    }
}

TEST(DesktopInput, TiltFollowsTheKeysAndLevelsWhenReleased) {
    DesktopInput d;
    InputState in;
    d.UpdateTilt(in, 0, 0, 1.0f / 60);
    EXPECT_EQ(in.gravity, Vector3(0, 0, -1));  // lying flat, face up
    // 240 steps of 1/60 s are four seconds, long enough for the gradual turn to reach full tilt on
    // both axes.
    for (int i = 0; i < 240; ++i) d.UpdateTilt(in, 1, 1, 1.0f / 60);
    EXPECT_NEAR(in.gravity.x, DesktopInput::kMaxTilt, 1e-3f);  // right: gravity towards +x
    EXPECT_NEAR(in.gravity.y, DesktopInput::kMaxTilt, 1e-3f);  // up: gravity towards +y
    // Gravity keeps length 1, so z shrinks as x and y grow: at full tilt on both axes it is
    // -sqrt(1 - 2 * kMaxTilt * kMaxTilt), still pointing down.
    EXPECT_NEAR(in.gravity.magnitude(), 1, 1e-5f);
    EXPECT_LT(in.gravity.z, 0);
    // It turns gradually, not in one frame.
    d.UpdateTilt(in, -1, 0, 1.0f / 60);
    // Starting from full tilt to the right, a single frame of the opposite key is not enough to
    // cross the middle.
    EXPECT_GT(in.gravity.x, 0);
    for (int i = 0; i < 240; ++i) d.UpdateTilt(in, 0, 0, 1.0f / 60);
    EXPECT_EQ(in.gravity, Vector3(0, 0, -1));
    // Out-of-range sticks are held to full tilt.
    for (int i = 0; i < 240; ++i) d.UpdateTilt(in, -7, 0, 1.0f / 60);
    // A stick value of -7 acts like -1, so even four seconds of it stop at the same limit.
    EXPECT_NEAR(in.gravity.x, -DesktopInput::kMaxTilt, 1e-3f);
}

}  // namespace
#endif  // POURPAW_HAS_WINDOW
