/*
 * Keeps one shared list of timed steps: a mark closes the stretch since the previous mark, and
 * parts timed elsewhere stand in the list before the mark that contains them.
 */
#include "app/startup_steps.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace pourpaw::startup_steps {

namespace {
using Clock = std::chrono::steady_clock;
const Clock::time_point g_start = Clock::now();

struct Step {
    std::string name;
    double ms;
};
struct Timeline {
    std::vector<Step> steps;
    double lastMark = 0;
    double parts = 0;  // measured inside the step now running
};
Timeline& Get() {
    static Timeline t;
    return t;
}
}  // namespace

double SinceStartMs() { return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count(); }

void Mark(std::string_view name) {
    Timeline& t = Get();
    const double now = SinceStartMs();
    // With the last mark at 10 ms, parts of 30 and now at 100, the step gets 60, so parts are not
    // counted twice.
    t.steps.push_back({std::string(name), now - t.lastMark - t.parts});
    t.lastMark = now;
    t.parts = 0;
}

void Part(std::string_view name, double ms) {
    Timeline& t = Get();
    t.steps.push_back({std::string(name), ms});
    t.parts += ms;
}

std::string Summary() {
    std::string out;
    char buf[96];
    for (const Step& s : Get().steps) {
        // An entry longer than 95 characters is cut off.
        std::snprintf(buf, sizeof buf, "%s%s %.0f", out.empty() ? "" : ", ", s.name.c_str(), s.ms);
        out += buf;
    }
    return out;
}

}  // namespace pourpaw::startup_steps
