/*
 * Checks the command line at two levels: in process through ParseCommandLine, and by running the
 * built program in a shell and reading what it prints. The program runs pin the exit codes (0 for
 * success, 1 for a scene that does not exist, 2 for refused options) together with a piece of the
 * printed reason, so changing a message's wording can fail a test here.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace pourpaw {
namespace {

TEST(CommandLineTest, ParsesOptionsAndRejectsBadOnes) {
    Options o = ParseCommandLine({"--headless", "--scene", "Sandbox", "--seconds", "2.5", "--fps", "30", "--seed",
                                  "7", "--data-dir", "/tmp/x", "--threads", "3"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scene, "Sandbox");
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(o.fps, 30);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(*o.dataDir, "/tmp/x");
    EXPECT_EQ(o.threads, 3);
    EXPECT_EQ(ParseCommandLine({}).scene, "Splash");
    EXPECT_EQ(ParseCommandLine({}).threads, 0);
    const std::vector<std::vector<std::string>> bad = {
        {"--fps", "0"}, {"--fps", "abc"}, {"--seconds", "-1"}, {"--scene"}, {"--scene", "../etc"}, {"--bogus"},
        {"--data-dir", ""}, {"--assets", ""}, {"--screenshot", ""}, {"--scene", std::string(251, 's')},
        {"--threads", "0"}, {"--threads", "65"}, {"--threads", "two"},
    };
    // 250 characters is the longest scene name accepted; with the 251 in the list above, the limit
    // is pinned from both sides.
    EXPECT_EQ(ParseCommandLine({"--scene", std::string(250, 's')}).scene.size(), 250u);
    for (const auto& args : bad) EXPECT_THROW(ParseCommandLine(args), std::invalid_argument) << args[0];
}

// Runs the real program; returns its exit code and fills out with stdout + stderr.
int RunPourpaw(const std::string& args, std::string& out) {
    // The shell splits args, so a quoted '' reaches the program as an empty argument. Sending
    // stderr into stdout lets the one pipe catch both.
    std::string cmd = std::string(POURPAW_BINARY) + " " + args + " 2>&1";
    // The deleter closes the pipe if appending throws; on the normal path release() below hands it
    // over, so pclose runs once and its status is kept.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    std::array<char, 4096> buf{};
    out.clear();
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
    int status = pclose(pipe.release());
    // pclose gives a wait status, not the exit code, which has to be taken out of it.
    return WEXITSTATUS(status);
}

TEST(ProgramTest, HeadlessDemoRunsAndLogsAndBadInputFailsWithAReason) {
    std::string out;
    EXPECT_EQ(RunPourpaw("--headless --scene EngineDemo --seconds 2", out), 0);
    EXPECT_NE(out.find("demo: tick 3 at 1.5166668"), std::string::npos) << out;
    EXPECT_NE(out.find("demo: risen to 3"), std::string::npos) << out;
    EXPECT_EQ(RunPourpaw("--headless --scene NoSuchScene", out), 1);
    EXPECT_NE(out.find("no such scene file"), std::string::npos) << out;
    EXPECT_EQ(RunPourpaw("--fps nope", out), 2);
    EXPECT_NE(out.find("--fps needs a number"), std::string::npos) << out;
    EXPECT_EQ(RunPourpaw("--headless --seconds 1 --scene " + std::string(300, 's'), out), 2) << out;
    EXPECT_NE(out.find("at most 250 characters"), std::string::npos) << out;
    EXPECT_EQ(RunPourpaw("--headless --seconds 1 --data-dir ''", out), 2) << out;
    EXPECT_NE(out.find("--data-dir needs a path"), std::string::npos) << out;
    // A FIFO given as the replay is refused at once (it used to wait for a writer for ever).
    const std::string fifo = testing::TempDir() + "pourpaw_replay_fifo_" + std::to_string(::getpid());
    ::unlink(fifo.c_str());
    // mkfifo fails if the path exists, hence the unlink before it. Without the FIFO the next run
    // would fail for another reason, so the test stops here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(RunPourpaw("--headless --replay " + fifo, out), 2) << out;
    EXPECT_NE(out.find("'" + fifo + "' failed: it is a FIFO"), std::string::npos) << out;
    ::unlink(fifo.c_str());
    EXPECT_EQ(RunPourpaw("--help", out), 0);
    EXPECT_NE(out.find("--headless"), std::string::npos);
}

}  // namespace
}  // namespace pourpaw
