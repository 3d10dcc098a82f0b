// The program's command line:
//   pourpaw [--headless] [--scene NAME] [--seconds S] [--fps N] [--seed N] [--data-dir DIR]
//           [--threads N] …
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pourpaw {

struct Options {
    bool headless = false;
    std::string scene = "Splash";       // the default first scene
    std::optional<double> seconds;      // game time to run; none: until the game quits
    int fps = 60;                       // headless frame rate
    std::uint64_t seed = 1;
    std::optional<std::string> dataDir;
    std::optional<std::string> assetDir;
    std::optional<std::string> screenshot;  // write the last frame to this PNG (window only)
    int width = 450, height = 800;          // window size, or the headless screen size
    bool autoplay = false;
    std::optional<std::string> record;  // write the run's replay here at the end
    std::optional<std::string> replay;  // play this replay instead of live input
    int speed = 1;                      // replay speed in the window
    int threads = 0;  // the fluid solver's threads; 0: from the machine
    bool help = false;
};

// The longest --scene NAME: NAME.json is one file name (at most 255 bytes).
inline constexpr std::size_t kMaxSceneNameLength = 250;

// Parses argv; throws std::invalid_argument with a one-line reason on bad arguments.
Options ParseCommandLine(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace pourpaw
