/*
 * Keeps the player's progress in memory, filled from the save store when the owner is created and
 * written back by Save. Load settles whether the file may be written at all and leaves the answer
 * in _keepsFile; the methods that alter the record raise _changed, and Save writes only with both
 * flags set and a store at hand. Changed settings also go straight to the engine through
 * ApplySettings but wait for a later Save to reach the file, whereas RecordResult saves at once.
 */
#include "save/progress_manager.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "save/data_reader_writer.h"
#include "ui/localization.h"

namespace pourpaw {

using engine::Debug::LogError;

ENGINE_REGISTER_COMPONENT(ProgressManager)

void ProgressManager::Describe(engine::TypeBuilder<ProgressManager>&) {}

ProgressManager& ProgressManager::Ensure() {
    if (ProgressManager* p = Instance()) return *p;
    engine::GameObject* go = engine::Engine::Get().CreateObject("ProgressManager");
    return *go->AddComponent<ProgressManager>();
}

void ProgressManager::OnCreate() {
    if (!ClaimOwnership(this)) return;
    // Set before Load, so that the fresh record carries the current version when Load returns
    // early and keeps it.
    _data->version = CURRENT_VERSION;
    Load();
    ApplySettings();
}

void ProgressManager::OnDestroy() {
    // A second instance that lost the claim stops here, so its unloaded record cannot reach the
    // file.
    if (!IsOwner(this)) return;
    Save();
    GiveUpOwnership(this);
}

namespace {

// Only the version member: read first, so that a newer game's record is refused for its
// version even where its other members no longer read as this game's fields.
struct ProgressVersion {
    std::int32_t version = 0;
    static void DescribeRecord(RecordFields<ProgressVersion>& f) { f.Field("version", &ProgressVersion::version); }
};

}  // namespace

void ProgressManager::Load() {
    DataReaderWriter* store = DataReaderWriter::Instance();
    if (!store) return;  // memory only
    _store = store;
    const std::string path = store->FilePath(PROGRESS_KEY);
    auto keepAside = [&](const std::string& why) {
        store->Remove(PROGRESS_KEY);
        try {
            const std::string aside = store->MoveAside(PROGRESS_KEY);
            LogError("[Progress] save file '" + path + "' " + why + "; kept it as '" + aside +
                     "' and started a fresh record");
            // Raised only after the move succeeded. If MoveAside throws, it stays false and Save
            // leaves the damaged file alone.
            _keepsFile = true;
        } catch (const SaveDataError& e) {
            LogError("[Progress] save file '" + path + "' " + why + " and cannot be kept aside (" + e.reason() +
                     "); this run's progress is not saved");
        }
    };
    auto leave = [&](const std::string& why) {
        store->Remove(PROGRESS_KEY);
        LogError("[Progress] save file '" + path + "' " + why + "; left it as it is, and this run's progress is not saved");
    };
    try {
        if (!store->Load<ProgressVersion>(PROGRESS_KEY)) {
            _keepsFile = true;  // no file yet: the first result writes one
            return;
        }
        const std::int32_t version = store->Get<ProgressVersion>(PROGRESS_KEY)->version;
        // The key holds a ProgressVersion so far; it is taken out so that the same key can be
        // loaded again as the full ProgressData.
        store->Remove(PROGRESS_KEY);
        if (version > CURRENT_VERSION) {
            leave("was written by a newer version of the game (record version " + std::to_string(version) +
                  ", this game reads up to " + std::to_string(CURRENT_VERSION) + ")");
            return;
        }
        // Version 1 is the first format; a record without a valid version is damage.
        if (version < 1) {
            keepAside("has no valid record version (" + std::to_string(version) + ")");
            return;
        }
        store->Load<ProgressData>(PROGRESS_KEY);
    } catch (const SaveDataError& e) {
        if (e.kind() == SaveDataError::Kind::Damaged)
            keepAside("is damaged (" + e.reason() + ")");
        else
            leave("cannot be read (" + e.reason() + ")");
        return;
    }
    // Reached only when the whole record was read; the earlier returns leave _data as the fresh
    // record.
    _data = store->Get<ProgressData>(PROGRESS_KEY);
    _data->Normalise();
    _keepsFile = true;
}

void ProgressManager::ApplySettings() {
    engine::Audio& audio = engine::Engine::Get().audio();
    audio.SetMuted(!_data->soundOn);
    // The record holds a percentage, the engine takes a fraction: 50 becomes 0.5.
    audio.SetVolume(static_cast<float>(_data->volume) / 100.0f);
    Localization::Prefer(_data->language);
}

bool ProgressManager::Save() {
    if (!_changed) return _keepsFile;
    DataReaderWriter* store = _store.get();
    if (!_keepsFile || !store) return false;
    try {
        store->Store(PROGRESS_KEY, _data);
        store->Save(PROGRESS_KEY);
    } catch (const std::exception& e) {
        LogError(std::string("[Progress] cannot write the progress record: ") + e.what());
        return false;
    }
    // Cleared only after a successful write, so a failed one is tried again by the next Save.
    _changed = false;
    return true;
}

void ProgressManager::RecordResult(int stage, int stars, int food) {
    _data->RecordResult(stage, stars, food);
    _changed = true;
    Save();
}

void ProgressManager::AddPlayTime(float seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0)) return;
    _playCarry += seconds;
    if (_playCarry < 1) return;
    const double whole = std::floor(_playCarry);
    // The fraction stays for later calls: a carry of 0.75 plus 0.5 gives 1.25, which adds 1 second
    // and keeps 0.25.
    _playCarry -= whole;
    const double total = static_cast<double>(_data->playSeconds) + whole;
    // Summed as double and capped, so the 32-bit counter stops at INT32_MAX instead of
    // overflowing.
    _data->playSeconds = static_cast<std::int32_t>(std::min(total, static_cast<double>(INT32_MAX)));
    _changed = true;
}

void ProgressManager::SetSoundOn(bool on) {
    if (_data->soundOn == on) return;
    _data->soundOn = on;
    _changed = true;
    ApplySettings();
}

void ProgressManager::SetVolume(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (_data->volume == percent) return;
    _data->volume = percent;
    _changed = true;
    ApplySettings();
}

void ProgressManager::SetLanguage(const std::string& code) {
    if (_data->language == code) return;
    _data->language = code;
    _changed = true;
    ApplySettings();
}

}  // namespace pourpaw
