/*
 * Keeps records of different types in one table and moves them to and from encrypted files. Store
 * and Load put in an entry with a type-erased pointer and a write function, so Save can produce
 * its text without knowing the type. Save goes from record text through compression and encryption
 * to an atomic write, and ReadRecordText goes the other way for Load. Both share _keptUnread: a
 * read that fails with an I/O error marks the key, and Save refuses a marked key. OnCreate must
 * run first, as it sets the folder path and hands the key and IV strings to DataCryptor.
 */
#include "save/data_reader_writer.h"

#include <cxxabi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/services/file_io.h"
#include "platform/type_registry.h"
#include "save/data_compressor.h"
#include "save/data_cryptor.h"

namespace pourpaw {

ENGINE_REGISTER_COMPONENT(DataReaderWriter)

void DataReaderWriter::Describe(engine::TypeBuilder<DataReaderWriter>& t) {
    t.Field("encryptionKey", &DataReaderWriter::encryptionKey)
        .Field("encryptionIV", &DataReaderWriter::encryptionIV);
}

void DataReaderWriter::OnCreate() {
    s_instance = this;
    const std::string data = engine::Application::persistentDataPath().string();
    if (data.empty()) throw std::logic_error("the persistent data directory is not set");
    _fullPath = data + "/" + FOLDER;
    RemoveLeftoverTemporaryFiles();
    // Read once: changing the settings later does not change the cipher.
    DataCryptor::SetEncryptionKey(encryptionKey);
    DataCryptor::SetEncryptionIv(encryptionIV);
    if (encryptionKey.empty() || encryptionIV.empty())
        engine::Debug::LogError("DataReaderWriter on '" + gameObject()->name +
                                "': encryptionKey or encryptionIV is empty; set both in the scene");
}

void DataReaderWriter::OnDestroy() {
    // A newer store may have taken the slot, and destroying an older one must not clear it.
    if (s_instance.get() == this) s_instance = nullptr;
}

void DataReaderWriter::CheckKey(const std::string& key) {
    auto refuse = [&key](const char* why) {
        std::string shown;
        // A NUL is shown as \0 because what() returns a C string, which would end there.
        for (char c : key) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
        throw std::invalid_argument("save key '" + shown + "' cannot be a file name: " + why);
    };
    if (key.empty()) refuse("it is empty");
    if (key.find('\0') != std::string::npos) refuse("it contains a NUL character");
    if (key.find_first_of("/\\") != std::string::npos) refuse("it contains a path separator");
    // Matches anywhere in the key, so "a..b" is refused too.
    if (key.find("..") != std::string::npos) refuse("it contains \"..\"");
}

std::string DataReaderWriter::FilePath(const std::string& key) const {
    CheckKey(key);
    return _fullPath + "/" + key + "." + EXTENSION;
}

// Searches linearly. The pointer leads into the vector, so it is good only until an entry is added
// or removed.
const DataReaderWriter::Entry* DataReaderWriter::Find(const std::string& key) const {
    auto it = std::find_if(_dataDic.begin(), _dataDic.end(), [&key](const Entry& e) { return e.key == key; });
    return it == _dataDic.end() ? nullptr : &*it;
}

void DataReaderWriter::Put(Entry entry) {
    // Replacing in place keeps the entry's position, and with it the order of SaveAll.
    if (Entry* e = FindMutable(entry.key)) {
        *e = std::move(entry);
    } else {
        _dataDic.push_back(std::move(entry));
    }
}

void DataReaderWriter::Remove(const std::string& key) {
    std::erase_if(_dataDic, [&key](const Entry& e) { return e.key == key; });
}

bool DataReaderWriter::Save(const std::string& key) {
    const Entry* e = Find(key);
    if (!e) return false;
    const std::string path = FilePath(key);
    // Checked after the lookup, so a key without an entry returns false even when its file is
    // marked.
    if (IsKeptUnread(key))
        throw SaveDataError(SaveDataError::Kind::Io, path,
                            "not written: the file could not be read at load, so it is kept as it is");
    // Everything before the file system is touched, so a failure here leaves the old file.
    const std::string text = e->write(e->record.get());
    const auto* raw = reinterpret_cast<const std::uint8_t*>(text.data());
    // Compression comes first because encrypted bytes hardly compress. Exceptions about unset or
    // non-ASCII key strings leave here as they are, not as SaveDataError.
    const Bytes encrypted = DataCryptor::Encrypt(DataCompressor::Compress({raw, text.size()}));
    try {
        engine::CreateFolders(_fullPath);
        engine::WriteFileAtomically(path, encrypted, _fileOps ? *_fileOps : engine::SystemFileOps());
    } catch (const engine::FileError& fe) {
        throw SaveDataError(SaveDataError::Kind::Io, path, fe.what());
    }
    return true;
}

void DataReaderWriter::SaveAll() {
    // By index: a failing Save ends the loop, and the table does not change while it runs.
    for (std::size_t i = 0; i < _dataDic.size(); ++i) Save(_dataDic[i].key);
}

void DataReaderWriter::RemoveLeftoverTemporaryFiles() const {
    // Only a save killed half-way leaves "<key>.dat.tmp"; the next save would replace it anyway.
    // Best effort: a folder that cannot be listed shows up again when a file is read or written.
    const std::string suffix = std::string(".") + EXTENSION + ".tmp";
    std::error_code ec;
    // A missing folder sets ec at once, so the loop body does not run.
    for (std::filesystem::directory_iterator it(_fullPath, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "MainData.dat.tmp" matches; a name that is just ".dat.tmp" has no key before the suffix
        // and is skipped.
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::error_code typeError;
        // typeError is kept apart from ec, since a failed type query must not end the loop. unlink
        // removes a link itself, not its target, and directories are left.
        if (it->is_symlink(typeError) || it->is_regular_file(typeError)) ::unlink(it->path().c_str());
    }
}

bool DataReaderWriter::IsKeptUnread(const std::string& key) const {
    return std::find(_keptUnread.begin(), _keptUnread.end(), key) != _keptUnread.end();
}

std::optional<std::string> DataReaderWriter::ReadRecordText(const std::string& key, const std::string& path) {
    // The mark tells of the last read only: it is dropped here and set again just when the
    // FileError handler below runs.
    std::erase(_keptUnread, key);
    std::optional<Bytes> file;
    try {
        // A link is refused, not followed: a save file always lives in the folder itself.
        file = engine::ReadWholeFile(path, MAX_FILE_SIZE, engine::Links::Refuse,
                                     _fileOps ? *_fileOps : engine::SystemFileOps());
    } catch (const engine::NotAFileError& fe) {
        throw SaveDataError(SaveDataError::Kind::Damaged, path, fe.what());
    } catch (const engine::FileError& fe) {
        _keptUnread.push_back(key);
        throw SaveDataError(SaveDataError::Kind::Io, path, fe.what());
    }
    if (!file) return std::nullopt;
    try {
        // A wrong key string ends as Damaged too. Its padding can come out valid by chance, and
        // then the GZip checks in Decompress refuse the data.
        Bytes plain = DataCompressor::Decompress(DataCryptor::Decrypt(*file));
        return std::string(plain.begin(), plain.end());
    } catch (const DataFormatError& e) {
        ThrowDamaged(path, e);
    }
}

std::string DataReaderWriter::MoveAside(const std::string& key) {
    const std::string path = FilePath(key);
    for (int n = 0; n < 1000; ++n) {
        // For n = 0 the name ends in ".dat.damaged", for n = 1 in ".dat.damaged.1", and so on up
        // to ".999".
        std::string aside = path + ".damaged" + (n ? "." + std::to_string(n) : std::string());
        struct stat st {};
        // A taken name must be skipped, because a rename would replace the copy kept there. lstat
        // does not follow links, so a dangling link counts as taken too.
        if (::lstat(aside.c_str(), &st) == 0) continue;
        engine::FileOps& ops = _fileOps ? *_fileOps : engine::SystemFileOps();
        if (ops.Rename(path.c_str(), aside.c_str()) != 0)
            throw SaveDataError(SaveDataError::Kind::Io, path,
                                engine::FileError("moving aside", path, errno).what());
        return aside;
    }
    throw SaveDataError(SaveDataError::Kind::Io, path, "too many damaged copies are kept already");
}

void DataReaderWriter::ThrowDamaged(const std::string& path, const std::exception& e) {
    throw SaveDataError(SaveDataError::Kind::Damaged, path, e.what());
}

void DataReaderWriter::ThrowWrongType(const std::string& key, const char* stored, const char* wanted) {
    throw InvalidCastError("the entry '" + key + "' is a " + stored + ", not a " + wanted);
}

const char* DataReaderWriter::TypeName(const std::type_info& type) {
    // Demangled once per type and kept for the life of the program.
    static std::map<std::type_index, std::string> names;
    // Map nodes do not move when others are added, so the returned pointer stays good; Entry keeps
    // it in typeName.
    auto [it, added] = names.try_emplace(type);
    if (added) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
        it->second = status == 0 && demangled ? demangled : type.name();
        // The demangler allocates with malloc, and freeing null after a failure does nothing.
        std::free(demangled);
    }
    return it->second.c_str();
}

}  // namespace pourpaw
