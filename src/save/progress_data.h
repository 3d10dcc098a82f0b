// What the game keeps of a player's play between runs, stored under the save key "Progress"
// (the same store and file format as the player record: encrypted, compressed, atomic):
// the best result of every stage, how often each was cleared, the total play time and the
// settings (sound, volume, language). Lists are indexed by stage number − 1 and grow as
// stages are played; a stage beyond a list's end has no result yet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "save/record_json.h"

namespace pourpaw {

struct ProgressData {
    std::int32_t version = 0;
    std::vector<std::int32_t> stageStars;   // the most stars a result of the stage showed
    std::vector<std::int32_t> stageFood;    // the most food a cleared attempt collected
    std::vector<std::int32_t> stageClears;  // how often the stage was cleared
    std::int32_t playSeconds = 0;           // game time spent in the game scene
    bool soundOn = true;
    std::int32_t volume = 80;  // percent, 0 … 100
    std::string language;      // a language code; empty follows the system's

    static void DescribeRecord(RecordFields<ProgressData>& f) {
        f.Field("version", &ProgressData::version)
            .Field("stageStars", &ProgressData::stageStars)
            .Field("stageFood", &ProgressData::stageFood)
            .Field("stageClears", &ProgressData::stageClears)
            .Field("playSeconds", &ProgressData::playSeconds)
            .Field("soundOn", &ProgressData::soundOn)
            .Field("volume", &ProgressData::volume)
            .Field("language", &ProgressData::language);
    }

    bool IsCleared(int stage) const;
    // Stage 1 is always open; any other once the stage before it has been cleared.
    bool IsOpen(int stage) const;
    int BestStars(int stage) const;
    int BestFood(int stage) const;
    // A cleared attempt: counts the clear and keeps the better stars and food.
    void RecordResult(int stage, int stars, int food);
    // Values a damaged or hand-edited record may hold, brought into range (negative counts
    // become 0, the volume is clamped to 0 … 100, the lists get one length).
    void Normalise();
};

}  // namespace pourpaw
