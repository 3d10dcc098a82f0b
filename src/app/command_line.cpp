/*
 * Turns the argument list into an Options value in one left-to-right pass, starting from the
 * defaults in the struct. Options that take a value pull the next argument through a small helper
 * that moves the loop's index, and numbers go through one strict parser. Range checks sit beside
 * their option, while conflicts between options wait until the whole list is read. Bad input ends
 * in std::invalid_argument, so a caller gets either a complete Options or an exception.
 */
#include "app/command_line.h"

#include <cmath>
#include <stdexcept>

#include "platform/compat/number_text.h"

namespace pourpaw {

namespace {

template <class T>
T ParseNumber(const std::string& option, const std::string& text) {
    T value{};
    auto r = engine::FromChars(text.data(), text.data() + text.size(), value);
    // The parse must also reach the end of the text, so trailing characters are refused: 30fps
    // stops at the f and throws instead of counting as 30.
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size())
        throw std::invalid_argument(option + " needs a number, got '" + text + "'");
    return value;
}

}  // namespace

// A repeated option overwrites the earlier value, so the last one wins. Asking for help does not
// stop the parse, and a bad argument after it still throws.
Options ParseCommandLine(const std::vector<std::string>& args) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // The reference stays on the option while value() moves i, so the messages name the option
        // and not its value.
        const std::string& a = args[i];
        // Advancing i here makes the loop skip the value on its next turn. The next argument is
        // taken whatever it looks like, even with leading dashes.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        // A path option given as "" would silently mean the current folder.
        auto path = [&]() -> const std::string& {
            const std::string& v = value();
            if (v.empty()) throw std::invalid_argument(a + " needs a path, got an empty one");
            return v;
        };
        if (a == "--headless") o.headless = true;
        else if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--autoplay") o.autoplay = true;
        else if (a == "--scene") {
            o.scene = value();
            // The name becomes part of a path, so a slash or a double dot, which could lead to
            // another folder, is refused.
            if (o.scene.empty() || o.scene.find('/') != std::string::npos || o.scene.find("..") != std::string::npos)
                throw std::invalid_argument("--scene needs a scene name, got '" + o.scene + "'");
            // NAME.json must fit in one file name.
            if (o.scene.size() > kMaxSceneNameLength)
                throw std::invalid_argument("--scene needs a scene name of at most " +
                                            std::to_string(kMaxSceneNameLength) + " characters, got " +
                                            std::to_string(o.scene.size()));
        } else if (a == "--seconds") {
            double s = ParseNumber<double>(a, value());
            // Written as !(s >= 0) because a NaN would slip past s < 0; infinity needs its own
            // test.
            if (!(s >= 0) || !std::isfinite(s)) throw std::invalid_argument("--seconds must be 0 or more");
            o.seconds = s;
        } else if (a == "--fps") {
            o.fps = ParseNumber<int>(a, value());
            if (o.fps < 1 || o.fps > 1000) throw std::invalid_argument("--fps must be 1 … 1000");
        } else if (a == "--threads") {
            o.threads = ParseNumber<int>(a, value());
            if (o.threads < 1 || o.threads > 64) throw std::invalid_argument("--threads must be 1 … 64");
        } else if (a == "--seed") {
            o.seed = ParseNumber<std::uint64_t>(a, value());
        } else if (a == "--data-dir") {
            o.dataDir = path();
        } else if (a == "--assets") {
            o.assetDir = path();
        } else if (a == "--screenshot") {
            o.screenshot = path();
        } else if (a == "--replay") {
            o.replay = path();
        } else if (a == "--record") {
            o.record = path();
        } else if (a == "--speed") {
            o.speed = ParseNumber<int>(a, value());
            if (o.speed != 1 && o.speed != 2 && o.speed != 4) throw std::invalid_argument("--speed must be 1, 2 or 4");
        } else if (a == "--size") {
            const std::string& v = value();
            auto x = v.find('x');
            if (x == std::string::npos) throw std::invalid_argument("--size needs WIDTHxHEIGHT, got '" + v + "'");
            // For 450x800 the x is at index 3, giving 450 and 800. A second x stays in the height
            // text, where ParseNumber refuses it.
            o.width = ParseNumber<int>(a, v.substr(0, x));
            o.height = ParseNumber<int>(a, v.substr(x + 1));
            if (o.width < 16 || o.height < 16 || o.width > 8192 || o.height > 8192)
                throw std::invalid_argument("--size must be 16 … 8192 on each side");
        } else {
            throw std::invalid_argument("unknown option '" + a + "' (see --help)");
        }
    }
    // Checked after the loop so that the order of the two options does not matter.
    if (o.replay && o.autoplay) throw std::invalid_argument("--replay plays a recorded run; drop --autoplay");
    if (o.replay && o.record) throw std::invalid_argument("--replay and --record do not go together");
    return o;
}

// The defaults quoted here are plain text, not read from Options, so a changed initialiser there
// needs the same change here.
std::string HelpText() {
    return "usage: pourpaw [options]\n"
           "  --headless        run without a window at a fixed frame rate\n"
           "  --scene NAME      start in assets/scenes/NAME.json (default: Splash)\n"
           "  --seconds S       run S seconds of game time (of a replay: of its run), then exit\n"
           "  --fps N           headless frame rate (default 60)\n"
           "  --seed N          seed of the shared random generator (default 1)\n"
           "  --data-dir DIR    the persistent data directory\n"
           "  --assets DIR      the asset directory (default: the source tree's assets/)\n"
           "  --size WxH        window size, or the headless screen size (default 450x800)\n"
           "  --screenshot FILE write the last frame to FILE (PNG; window only)\n"
           "  --autoplay        let the automatic player play\n"
           "  --record FILE     write the run's replay to FILE at the end\n"
           "  --replay FILE     play a replay (its seed, scene and screen size replace the options');\n"
           "                    in the window 1/2/4 set the speed, space pauses, → steps\n"
           "  --speed N         replay speed in the window: 1, 2 or 4 (default 1)\n"
           "  --threads N       threads for the fluid body (default: the machine's, at most 4)\n"
           "  --help            this text\n";
}

}  // namespace pourpaw
