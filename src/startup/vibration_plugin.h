// Native vibration patterns. Nothing here makes a native call; the pattern ids are only carried.
#pragma once

#include <cstdint>

namespace pourpaw {

class VibrationPlugin {
  public:
    enum class VibrationType : std::int32_t {
        Single00 = 4095,
        Single01 = 1519,
        Single02 = 1520,
        Double01 = 1102,
        Double02 = 1011,
        Triple = 1521,
    };

    static void Play(VibrationType soundId, std::int32_t count) {
        (void)soundId;
        (void)count;
    }
    static void PlayLoop(VibrationType soundId) { (void)soundId; }
    static void StopLoop() {}
};

}  // namespace pourpaw
