/*
 * Runs the built program as a child process through the shell and requires a normal exit with
 * status 0 and not one byte on standard error.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace pourpaw {
namespace {

TEST(SandboxProgramTest, TheSandboxSceneRunsHeadless) {
    // stderr only: the engine's error lines (and any crash report) go there.
    const std::string cmd = std::string(POURPAW_BINARY) + " --headless --scene Sandbox --seconds 3 2>&1 1>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    std::string errors;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) errors.append(buf.data(), n);
    // release() gives up ownership first, so the deleter does not close the pipe again; this
    // pclose yields the exit status.
    const int status = pclose(pipe.release());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace pourpaw
