// Analytics events. There is no analytics service here: every event is accepted and dropped.
#pragma once

#include <cstdint>

namespace pourpaw {

class CustomEventWrapper {
  public:
    static void SendEventLogin() {}  // the splash, just before the game scene loads
    static void SendEventRegistrationMethod() {}
    static void SendEventStageFirstClear(std::int32_t levelId, std::int32_t stageId) {
        Ignore(levelId, stageId);
    }
    static void SendEventStageStart(std::int32_t levelId, std::int32_t stageId) { Ignore(levelId, stageId); }
    static void SendEventStageClear(std::int32_t levelId, std::int32_t stageId) { Ignore(levelId, stageId); }
    static void SendEventStageGameOver(std::int32_t levelId, std::int32_t stageId) {
        Ignore(levelId, stageId);
    }

  private:
    static void Ignore(std::int32_t, std::int32_t) {}
};

}  // namespace pourpaw
