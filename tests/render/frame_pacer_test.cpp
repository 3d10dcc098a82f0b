// Built with the window back end only.
#ifdef POURPAW_HAS_WINDOW
#include "app/gl/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using pourpaw::gl::FramePacer;

TEST(FramePacer, PausedTimeNeverReachesTheGame) {
    FramePacer p;
    double game = 0;
    EXPECT_EQ(p.Next(100.0), 0.0);  // the first frame has no length
    game += *p.Next(100.016);
    p.SetPaused(true);
    EXPECT_FALSE(p.Next(101.0).has_value());  // minimised or unfocused: no frames
    EXPECT_FALSE(p.Next(160.0).has_value());
    p.SetPaused(false);
    game += *p.Next(160.5);  // the first frame back is empty
    game += *p.Next(160.516);
    EXPECT_NEAR(game, 0.032, 1e-9);
    p.SetPaused(false);  // staying unpaused keeps the clock
    EXPECT_NEAR(*p.Next(160.532), 0.016, 1e-9);
}

TEST(FramePacer, ClockFramesWaitForTheCapButFixedStepsDoNot) {
    FramePacer p;
    p.SetMinimumInterval(1.0 / 60);
    EXPECT_EQ(p.WaitBefore(10.0), 0.0);  // nothing drawn yet
    p.Next(10.0);
    EXPECT_NEAR(p.WaitBefore(10.004), 1.0 / 60 - 0.004, 1e-9);  // a fast machine waits
    EXPECT_EQ(p.WaitBefore(10.02), 0.0);
    p.SetPaused(true);
    EXPECT_EQ(p.WaitBefore(10.005), 0.0);  // paused: the pause itself waits
    FramePacer fixed(1.0 / 60);
    fixed.SetMinimumInterval(1.0 / 60);
    fixed.Next(0);
    EXPECT_EQ(fixed.WaitBefore(0.001), 0.0);  // game-time runs go as fast as they can
}

TEST(FramePacer, FixedStepsIgnoreTheClockButStillPause) {
    FramePacer p(1.0 / 60);
    EXPECT_DOUBLE_EQ(*p.Next(0), 1.0 / 60);
    EXPECT_DOUBLE_EQ(*p.Next(5), 1.0 / 60);
    p.SetPaused(true);
    EXPECT_FALSE(p.Next(6).has_value());
}

TEST(FramePacer, ClockGoingBackwardsGivesAnEmptyFrame) {
    FramePacer p;
    p.Next(10);
    EXPECT_EQ(*p.Next(9), 0.0);
}

}  // namespace
#endif  // POURPAW_HAS_WINDOW
