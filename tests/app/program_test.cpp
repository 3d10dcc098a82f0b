#include "app/run.h"

#include <gtest/gtest.h>

#include "platform/engine.h"

namespace pourpaw {
namespace {

// The three calls a browser drives: the engine lives between them, frames run one at a
// time, and the run ends after exactly --seconds × --fps frames.
TEST(ProgramTest, StartFramesStopRunTheGivenFrames) {
    Program program;
    ASSERT_FALSE(program.Start({"--headless", "--scene", "EngineDemo", "--seconds", "0.5", "--fps", "20"}));
    ASSERT_NE(program.engine(), nullptr);
    int frames = 0;
    while (program.Frame()) ++frames;
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(program.engine()->time().frameCount, 10u);
    EXPECT_FALSE(program.Frame());
    EXPECT_EQ(program.Stop(), 0);
    EXPECT_EQ(program.engine(), nullptr);
}

TEST(ProgramTest, StartEndsAtOnceWithTheExitCode) {
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"--bogus"}, 2},
        {{"--help"}, 0},
        {{"--headless", "--screenshot", "x.png"}, 2},
        {{"--headless", "--scene", "NoSuchScene"}, 1},
    };
    for (const Case& c : cases) {
        Program program;
        std::optional<int> code = program.Start(c.args);
        ASSERT_TRUE(code) << c.args[0];
        EXPECT_EQ(*code, c.code) << c.args[0];
        EXPECT_FALSE(program.Frame());
    }
}

}  // namespace
}  // namespace pourpaw
