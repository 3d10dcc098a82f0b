// The physics playground scene, run headless as the game would run it.
#include <gtest/gtest.h>

#include <string>

#include "platform/fluid/fluid_actor.h"
#include "platform/fluid/fluid_solver.h"
#include "support/test_world.h"

namespace {

using pourpaw::test::TestWorld;

int CountStartingWith(const engine::LogCapture& log, const std::string& prefix) {
    int n = 0;
    for (const std::string& line : log.Infos()) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(PhysicsPlayground, LogsEachContactEpisodeOnceAndKeepsTheBodyOnTheStage) {
    TestWorld w;
    w.LoadScene("PhysicsPlayground");
    w.StepSeconds(10);
    EXPECT_TRUE(w.log().Errors().empty()) << w.log().Errors().front();
    // Episodes pair up: every begin has its end or is still open, never two begins in a row.
    for (const char* block : {"TriggerLeft", "TriggerRight"}) {
        int begins = w.log().Count(std::string("fluid contact begin: ") + block);
        int ends = w.log().Count(std::string("fluid contact end: ") + block);
        EXPECT_GE(begins, 1) << block << ": the rocking stage carries the blob over both blocks";
        EXPECT_TRUE(ends == begins || ends == begins - 1) << block;
    }
    EXPECT_GE(w.log().Count("body contact begin: Ball - WallRight"), 1);
    EXPECT_EQ(CountStartingWith(w.log(), "fluid contact begin: Wall"), 0) << "solid walls are not logged";
    // No particle left the walled stage or broke.
    auto* solver = w.Get<engine::FluidSolver>("/Solver");
    auto* actor = w.Get<engine::FluidActor>("/Solver/Blob");
    for (int i : actor->solverIndices()) {
        engine::Vector3 p = solver->ToWorld(solver->positions()[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
        EXPECT_LT(std::fabs(p.x), 4.2f);
        EXPECT_LT(std::fabs(p.z), 1.7f);
        EXPECT_GT(p.y, -1.5f);
    }
}

}  // namespace
