// The owner of the player's progress record (ProgressData) in the save store under
// "Progress". It sits beside the player data owner in the splash scene and survives scene
// changes; a later one destroys its own object. When it is created it reads the record:
//   no file            a fresh record (written at the first result)
//   damaged file       kept aside as "<file>.damaged" with one error line; a fresh record
//   newer version      refused with one error line; the file is left as it is and this run's
//                      progress stays in memory (a newer game's record is never overwritten)
//   unreadable file    the same: left alone, progress in memory only
// The settings reach the engine's audio (mute, volume) and the texts (language) at once.
// It writes the record at every stage result, when settings change in the menu, and when it
// is destroyed (the game quits). Without a save store (a scene started directly) it keeps the
// progress in memory only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/object.h"
#include "save/progress_data.h"
#include "save/single_owner.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class DataReaderWriter;

class ProgressManager : public engine::Component, public SingleOwner<ProgressManager> {
  public:
    static constexpr const char* PROGRESS_KEY = "Progress";
    static constexpr std::int32_t CURRENT_VERSION = 1;

    // The live owner, or a new one on a surviving object of its own when there is none.
    static ProgressManager& Ensure();

    const ProgressData& data() const { return *_data; }
    // Whether the record goes to its file (false: kept in memory for this run only).
    bool keepsFile() const { return _keepsFile; }

    // A stage's result: keeps the best, then writes the record.
    void RecordResult(int stage, int stars, int food);
    // Game time played; whole seconds reach the record.
    void AddPlayTime(float seconds);
    void SetSoundOn(bool on);
    void SetVolume(int percent);
    // A language code, or empty to follow the system's; the texts switch at once.
    void SetLanguage(const std::string& code);
    // The player has tilted the floors in this run (not kept in the record): the first stage's
    // hint stays away for the rest of the run, also after the scene is loaded again.
    bool tiltLearned() const { return _tiltLearned; }
    void SetTiltLearned() { _tiltLearned = true; }
    // Writes the record when it changed since the last write. False when it could not be
    // written (logged) or is kept in memory only.
    bool Save();

    static void Describe(engine::TypeBuilder<ProgressManager>& t);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    friend struct ProgressManagerTestAccess;
    void Load();
    void ApplySettings();

    std::shared_ptr<ProgressData> _data = std::make_shared<ProgressData>();
    engine::Ref<DataReaderWriter> _store;
    bool _keepsFile = false;
    bool _changed = false;
    bool _tiltLearned = false;
    double _playCarry = 0;  // game time not yet counted as a whole second
};

}  // namespace pourpaw
