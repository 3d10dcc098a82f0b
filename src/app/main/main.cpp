/*
 * Passes the arguments, without the program name, to RunProgram.
 */
#include <string>
#include <vector>

#include "app/run.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return pourpaw::RunProgram(args);
}
