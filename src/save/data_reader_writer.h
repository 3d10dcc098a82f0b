// The save store: named records in memory, each written to a file of its own.
//
// A file is "<persistent data>/SaveData/<key>.dat": the record's compact JSON text, GZip
// compressed, then AES-256-CBC encrypted, with no header. The key and IV strings are settings
// of this component in scene content; they reach DataCryptor when the component is created.
// Nothing is written unless Save or SaveAll is called, and removing entries deletes no file.
// When the store is created it removes "<key>.dat.tmp" files a killed save left behind.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"
#include "save/record_json.h"
#include "save/save_common.h"

namespace engine {
template <class T>
class TypeBuilder;
class FileOps;
}  // namespace engine

namespace pourpaw {

class DataReaderWriter : public engine::Component {
  public:
    std::string encryptionKey;  // the key string of every save file (32 ASCII characters)
    std::string encryptionIV;   // the IV string of every save file (16 ASCII characters)

    static constexpr const char* FOLDER = "SaveData";
    static constexpr const char* EXTENSION = "dat";
    static constexpr std::size_t MAX_FILE_SIZE = 64u << 20;  // a larger file is not a save file

    // The store created last (null when it is gone).
    static DataReaderWriter* Instance() { return s_instance.get(); }

    bool IsEmpty() const { return _dataDic.empty(); }
    bool ExistsKey(const std::string& key) const { return Find(key) != nullptr; }
    // Puts obj under key, replacing any entry; writes nothing. Refuses a key that cannot be a
    // file name and a null record (std::invalid_argument).
    template <SaveRecordType T>
    void Store(const std::string& key, std::shared_ptr<T> obj);
    void Remove(const std::string& key);
    void Clear() { _dataDic.clear(); }
    // The stored object itself, or null when there is no entry. InvalidCastError when the entry
    // is of another record type.
    template <SaveRecordType T>
    std::shared_ptr<T> Get(const std::string& key) const;
    // Writes the entry's file atomically. False when there is no entry; throws SaveDataError
    // (Io) when the folder or file cannot be written, and then the old file is untouched, and
    // when the key's file could not be read by the last Load (so a file that may hold progress
    // is never replaced by a record made without it).
    bool Save(const std::string& key);
    // Saves every entry in the order they were first stored; the first error ends the loop.
    void SaveAll();
    // Reads the key's file into the table as a new T. False when there is no file (the table
    // is then unchanged). Throws SaveDataError: Io when the file cannot be read (a folder in its
    // place, no permission, over MAX_FILE_SIZE, an I/O error), Damaged when it is not a regular
    // file (a link, a FIFO, a device) or does not decrypt, decompress or parse; the table is
    // then unchanged too.
    template <SaveRecordType T>
    bool Load(const std::string& key);
    // True after a Load of the key failed because the file could not be read; Save then refuses
    // the key until a later Load reads it or finds no file.
    bool IsKeptUnread(const std::string& key) const;

    // The path of the key's file; std::invalid_argument for a key that cannot be a file name
    // (empty, a path separator, "..", NUL).
    std::string FilePath(const std::string& key) const;
    // Renames the key's file to "<file>.damaged" (".damaged.1", ... when taken), so that a bad
    // file is kept, not overwritten. Returns the new path; throws SaveDataError (Io).
    std::string MoveAside(const std::string& key);
    const std::string& fullPath() const { return _fullPath; }
    // The system calls Save goes through (tests make them fail); null restores the real ones.
    void UseFileOps(engine::FileOps* ops) { _fileOps = ops; }

    static void CheckKey(const std::string& key);
    static void Describe(engine::TypeBuilder<DataReaderWriter>& t);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    struct Entry {
        std::string key;
        std::shared_ptr<void> record;
        std::type_index type;
        std::string (*write)(const void* record);
        const char* typeName;
    };
    const Entry* Find(const std::string& key) const;
    void Put(Entry entry);
    Entry* FindMutable(const std::string& key) { return const_cast<Entry*>(Find(key)); }
    // Removes what a save killed half-way left in the folder.
    void RemoveLeftoverTemporaryFiles() const;
    // The file's decoded text, or nothing when there is no file.
    std::optional<std::string> ReadRecordText(const std::string& key, const std::string& path);
    [[noreturn]] static void ThrowDamaged(const std::string& path, const std::exception& e);
    [[noreturn]] static void ThrowWrongType(const std::string& key, const char* stored, const char* wanted);
    static const char* TypeName(const std::type_info& type);

    std::vector<Entry> _dataDic;
    std::vector<std::string> _keptUnread;
    std::string _fullPath;
    engine::FileOps* _fileOps = nullptr;
    static inline engine::Ref<DataReaderWriter> s_instance;
};

template <SaveRecordType T>
void DataReaderWriter::Store(const std::string& key, std::shared_ptr<T> obj) {
    CheckKey(key);
    if (!obj) throw std::invalid_argument("cannot store a null record under '" + key + "'");
    Put({key, std::move(obj), typeid(T),
         [](const void* r) { return RecordFields<T>::Get().Write(*static_cast<const T*>(r)); },
         TypeName(typeid(T))});
}

template <SaveRecordType T>
std::shared_ptr<T> DataReaderWriter::Get(const std::string& key) const {
    const Entry* e = Find(key);
    if (!e) return nullptr;
    if (e->type != std::type_index(typeid(T))) ThrowWrongType(key, e->typeName, TypeName(typeid(T)));
    return std::static_pointer_cast<T>(e->record);
}

template <SaveRecordType T>
bool DataReaderWriter::Load(const std::string& key) {
    const std::string path = FilePath(key);
    std::optional<std::string> text = ReadRecordText(key, path);
    if (!text) return false;
    std::shared_ptr<T> record;
    try {
        record = std::make_shared<T>(RecordFields<T>::Get().Read(*text));
    } catch (const DataFormatError& e) {
        ThrowDamaged(path, e);
    }
    Store(key, std::move(record));
    return true;
}

}  // namespace pourpaw
