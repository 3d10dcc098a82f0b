/*
 * Answers questions about stages from three parallel lists, where a stage outside a list counts as
 * 0, and merges new results into them so that the best values stay.
 */
#include "save/progress_data.h"

#include <algorithm>

namespace pourpaw {

namespace {

int At(const std::vector<std::int32_t>& list, int stage) {
    if (stage < 1 || static_cast<size_t>(stage) > list.size()) return 0;
    return list[static_cast<size_t>(stage - 1)];
}

}  // namespace

bool ProgressData::IsCleared(int stage) const { return At(stageClears, stage) > 0; }

bool ProgressData::IsOpen(int stage) const { return stage == 1 || (stage > 1 && IsCleared(stage - 1)); }

int ProgressData::BestStars(int stage) const { return At(stageStars, stage); }

int ProgressData::BestFood(int stage) const { return At(stageFood, stage); }

void ProgressData::RecordResult(int stage, int stars, int food) {
    if (stage < 1) return;
    // The new length comes from stageClears alone, so the lists must share one length, as
    // Normalise gives them. With 2 entries, a result for stage 4 makes 4 and leaves stage 3 at
    // zero.
    const size_t n = std::max(static_cast<size_t>(stage), stageClears.size());
    stageStars.resize(n, 0);
    stageFood.resize(n, 0);
    stageClears.resize(n, 0);
    const size_t i = static_cast<size_t>(stage - 1);
    stageStars[i] = std::max(stageStars[i], std::max(stars, 0));
    stageFood[i] = std::max(stageFood[i], std::max(food, 0));
    // Stops at the largest value, since signed overflow is undefined.
    if (stageClears[i] < INT32_MAX) ++stageClears[i];
}

void ProgressData::Normalise() {
    // Takes the longest list, so padding the others cuts off no result.
    const size_t n = std::max({stageStars.size(), stageFood.size(), stageClears.size()});
    for (auto* list : {&stageStars, &stageFood, &stageClears}) {
        list->resize(n, 0);
        for (std::int32_t& v : *list) v = std::max(v, 0);
    }
    playSeconds = std::max(playSeconds, 0);
    volume = std::clamp(volume, 0, 100);
}

}  // namespace pourpaw
