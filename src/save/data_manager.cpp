/*
 * Loads one player record through DataReaderWriter at creation and keeps a shared pointer to it.
 * Once loaded or stored, the store's entry and _mainData are the same object, so a change made
 * here is in the next file the store writes. The instance that claims ownership runs
 * InitPlayerData, which leaves it with a loaded record, a new saved one, or a new one held in
 * memory alone. The store must exist by then.
 */
#include "save/data_manager.h"

#include <stdexcept>

#include "game/define_set.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/type_registry.h"
#include "save/data_reader_writer.h"

namespace pourpaw {

using engine::Debug::Log;

ENGINE_REGISTER_COMPONENT(DataManager)

void DataManager::Describe(engine::TypeBuilder<DataManager>&) {}

std::string DataManager::MainData::ToString() const {
    return "MainData " + RecordFields<MainData>::Get().Write(*this);
}

void DataManager::OnCreate() {
    if (ClaimOwnership(this)) InitPlayerData();
}

void DataManager::OnDestroy() { GiveUpOwnership(this); }

DataReaderWriter& DataManager::Store() const {
    DataReaderWriter* store = DataReaderWriter::Instance();
    if (!store)
        throw std::logic_error(
            "DataManager needs a DataReaderWriter created before it (put the store first)");
    return *store;
}

// The record is null in an instance that did not get ownership, as OnCreate then skips the load;
// callers get an exception instead of a null pointer.
DataManager::MainData& DataManager::Data() const {
    if (!_mainData) throw std::logic_error("DataManager: the player record was not loaded");
    return *_mainData;
}

void DataManager::InitPlayerData() {
    DataReaderWriter& store = Store();
    bool loaded = false;
    try {
        loaded = LoadOrSetAside(store);
    } catch (const SaveDataError& e) {
        if (e.kind() != SaveDataError::Kind::Io) throw;
        // The file may be fine once its folder or permissions are put right: play on a new
        // record in memory and never write over the file in this run.
        engine::Debug::LogError("[DB]:InitMainData: save file '" + e.path() + "' cannot be read (" + e.reason() +
                                "); playing without saving this run. Fix or move the file away and start again");
        _mainData = MakeNewRecord();
        return;
    }
    // An unreadable file has already returned above, so the force switch cannot overwrite it. With
    // the switch on, a record that did load is replaced by a new one and saved.
    if (!loaded || DefineSet::DebugSwitch::DB_FORCE_INIT) {
        Log("[DB]:InitMainData:Create");
        CreateMainData();
        return;
    }
    Log("InitPlayerData:Load");
    // Load has just put this entry in under the same type, so Get gives no null here.
    _mainData = store.Get<MainData>(MAIN_DATA_KEY);
    Log("----------------------");
    Log("[Load Data [MainData]]");
    Log("version [" + std::to_string(_mainData->version) + "]");
    Log(std::string("firstLogin [") + (_mainData->firstLogin ? "True" : "False") + "]");
    Log("----------------------");
}

bool DataManager::LoadOrSetAside(DataReaderWriter& store) {
    try {
        return store.Load<MainData>(MAIN_DATA_KEY);
    } catch (const SaveDataError& e) {
        // A file we cannot read at all is left alone (and raised): only damage is recovered.
        if (e.kind() != SaveDataError::Kind::Damaged) throw;
        // The move comes before returning false, because false makes the caller save a new record
        // to this same path.
        std::string aside = store.MoveAside(MAIN_DATA_KEY);
        engine::Debug::LogError("[DB]:InitMainData: save file '" + e.path() + "' is damaged (" + e.reason() +
                                "); kept it as '" + aside + "' and made a new record");
        return false;
    }
}

std::shared_ptr<DataManager::MainData> DataManager::MakeNewRecord() {
    auto data = std::make_shared<MainData>();
    data->version = CURRENT_VERSION;
    data->firstLogin = false;
    return data;
}

void DataManager::CreateMainData() {
    _mainData = MakeNewRecord();
    DataReaderWriter& store = Store();
    store.Store(MAIN_DATA_KEY, _mainData);
    store.Save(MAIN_DATA_KEY);
}

bool DataManager::SaveMainData() {
    DataReaderWriter& store = Store();
    // Without this test the store's Save would throw for such a key once SetFirstLogin has stored
    // the in-memory record.
    if (store.IsKeptUnread(MAIN_DATA_KEY)) return false;  // reported once, at start
    return store.Save(MAIN_DATA_KEY);
}

bool DataManager::SaveMainDataWithStore() {
    Data();  // the record must be there
    DataReaderWriter& store = Store();
    if (store.IsKeptUnread(MAIN_DATA_KEY)) return false;
    store.Store(MAIN_DATA_KEY, _mainData);
    return store.Save(MAIN_DATA_KEY);
}

bool DataManager::IsFirstLogin() const {
    return Data().firstLogin;
}

void DataManager::SetFirstLogin() {
    Data().firstLogin = true;
    // Matters when the record was made after a failed read: until this call the store has no entry
    // for it.
    Store().Store(MAIN_DATA_KEY, _mainData);
}

// 1 shifted left `index` times in 32 bits: bit 0 for index 0 or less, nothing from 32 on.
std::uint32_t DataManager::BitMask(std::int32_t index) {
    if (index <= 0) return 1u;
    if (index >= 32) return 0u;
    return 1u << index;
}

bool DataManager::CheckBitFlag(std::int32_t nowbit, std::int32_t index) {
    std::uint32_t mask = BitMask(index);
    // nowbit 5 (binary 101) with index 2 gives mask 4 and true; index 1 gives mask 2 and false.
    return (static_cast<std::uint32_t>(nowbit) & mask) == mask;
}

std::int32_t DataManager::SetBitFlag(std::int32_t nowbit, std::int32_t index) {
    // Unsigned arithmetic lets index 31 reach the sign bit. 5 with index 1 becomes 7; an index of
    // 32 or more changes nothing.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nowbit) | BitMask(index));
}

std::int32_t DataManager::RemoveBitFlag(std::int32_t nowbit, std::int32_t index) {
    // Masks with the complement of the bit: 7 with index 1 becomes 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nowbit) & ~BitMask(index));
}

}  // namespace pourpaw
