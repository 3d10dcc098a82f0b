// A text that differs between test processes running at once, for scratch folder names. The
// process id where it means one; under Node every WebAssembly program reports the same id,
// so there a random number drawn once per process.
#pragma once

#include <string>

#ifdef __EMSCRIPTEN__
#include <random>
#else
#include <unistd.h>
#endif

namespace pourpaw::test {

inline const std::string& ProcessTag() {
#ifdef __EMSCRIPTEN__
    static const std::string tag = "n" + std::to_string(std::random_device{}());
#else
    static const std::string tag = std::to_string(::getpid());
#endif
    return tag;
}

}  // namespace pourpaw::test
