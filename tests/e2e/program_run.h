// The program itself run as a process of its own, for whole-game tests: its whole output
// (stdout and stderr), with "(exit status N)" appended when it does not exit with 0. A process
// per run, so that nothing a run leaves behind in this process (the social SDK starts once per
// process) reaches the next.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace pourpaw::test {

inline std::string RunPourpaw(const std::string& arguments) {
    const std::string command = std::string("\"") + POURPAW_BINARY + "\" " + arguments + " 2>&1";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        const int status = ::pclose(p);
        if (status != 0) out += "\n(exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    }
    return out;
}

}  // namespace pourpaw::test
