// The player's persistent record, kept in the save store under "MainData". Created once, in
// the splash scene after the store, and kept across scene changes: it loads the record when
// it is created, or creates and saves a new one when there is no file. A file that exists but
// is damaged is moved aside (kept) with one error line, and a new record replaces it. A file
// that cannot be read (a folder in its place, no permission, too large) is reported once and
// left as it is: the run plays on a new record in memory and saves nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/object.h"
#include "save/record_json.h"
#include "save/single_owner.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace pourpaw {

class DataReaderWriter;

class DataManager : public engine::Component, public SingleOwner<DataManager> {
  public:
    static constexpr const char* MAIN_DATA_KEY = "MainData";
    static constexpr std::int32_t CURRENT_VERSION = 1;

    // Writes what the store holds under "MainData". False when nothing is written (no entry,
    // or a file that could not be read at start is being kept as it is).
    bool SaveMainData();
    // Puts the record into the store under "MainData", then writes it (false as above).
    bool SaveMainDataWithStore();
    bool IsFirstLogin() const;
    // Sets the flag and stores the record; the file is written by a later save.
    void SetFirstLogin();

    static void Describe(engine::TypeBuilder<DataManager>& t);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    friend struct DataManagerTestAccess;

    struct MainData {
        std::int32_t version = 0;
        bool firstLogin = false;
        std::string ToString() const;
        static void DescribeRecord(RecordFields<MainData>& f) {
            f.Field("version", &MainData::version).Field("firstLogin", &MainData::firstLogin);
        }
    };

    void InitPlayerData();
    void InitializeDataAll() { InitPlayerData(); }
    void CreateMainData();
    static std::shared_ptr<MainData> MakeNewRecord();
    // Load of the record; a damaged file is moved aside and reported, and counts as no file.
    bool LoadOrSetAside(DataReaderWriter& store);
    DataReaderWriter& Store() const;
    MainData& Data() const;

    static bool CheckBitFlag(std::int32_t nowbit, std::int32_t index);
    static std::int32_t SetBitFlag(std::int32_t nowbit, std::int32_t index);
    static std::int32_t RemoveBitFlag(std::int32_t nowbit, std::int32_t index);
    static std::uint32_t BitMask(std::int32_t index);

    std::shared_ptr<MainData> _mainData;
};

}  // namespace pourpaw
